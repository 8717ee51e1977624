#include "ui/pages/card_grid.h"

#include "ui/pages/card_columns.h"
#include "ui/pages/tweak_state_model.h"
#include "ui/widgets/tweak_card.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

CardGrid::CardGrid(TweakStateModel *states, QWidget *page) : QObject(page), m_states(states)
{
    connect(m_states, &TweakStateModel::changed, this, &CardGrid::on_state_changed);
    m_scroll = new QScrollArea(page);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the cards, which the view scrolls to
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    m_list = new QWidget(m_scroll);
    m_list->setObjectName(QStringLiteral("TweakList"));
    // The grid takes the height its rows need and the stretch below it the
    // rest: aligned to the top alone, it would be given its plain size hint,
    // short of what word-wrapped cards need, and its rows squeezed.
    auto *column = new QVBoxLayout(m_list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_grid = new QGridLayout;
    column->addLayout(m_grid);
    column->addStretch(1);
    m_grid->setContentsMargins(GridMargin, GridMargin, GridMargin, GridMargin);
    m_grid->setHorizontalSpacing(14);
    m_grid->setVerticalSpacing(14);
    m_scroll->setWidget(m_list);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->viewport()->installEventFilter(this); // its width sets the number of columns
    m_viewport = m_scroll->viewport();
    // Cards further down are made as the grid scrolls toward them.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &CardGrid::schedule_grow);
}

void CardGrid::reset(const QList<TweakPtr> &tweaks)
{
    while (QLayoutItem *item = m_grid->takeAt(0))
        delete item;
    for (TweakCard *card : std::as_const(m_card_order))
        card->deleteLater();
    m_cards.clear();
    m_card_order.clear();
    m_placed.clear();
    m_first = 0;
    m_row_tops.clear();
    set_room_above(0);
    m_waiting.clear();
    m_tweaks = tweaks;
    m_index.clear();
    for (int i = 0; i < m_tweaks.size(); ++i)
        m_index.insert(m_tweaks.at(i)->meta.id, i);
    // Every state is asked for now, in grid order, whether or not its card is ever made.
    m_states->check_all(m_tweaks);
    set_columns(m_columns);
    m_populated = m_tweaks.isEmpty();
    if (!m_populated) {
        // On a timer, not straight after the page is shown: the interface
        // answers in between. One pass pending at a time: a resize meanwhile
        // asks for no second.
        m_grow_pending = true;
        QTimer::singleShot(1, this, &CardGrid::populate_some);
    }
}

TweakCard *CardGrid::make_card(int index)
{
    const TweakPtr &tweak = m_tweaks.at(index);
    const QString id = tweak->meta.id;
    if (TweakCard *made = m_cards.value(id))
        return made;
    auto *card = new TweakCard(tweak, m_list, false);
    card->setMinimumWidth(280);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(card, &TweakCard::state_refreshed, this,
            [this, card](const QString &checked) { m_states->record(checked, card->status()); });
    emit card_created(card);
    m_cards.insert(id, card);
    const auto at = std::lower_bound(m_card_order.begin(), m_card_order.end(), index,
                                     [this](TweakCard *c, int i) { return m_index.value(c->meta().id) < i; });
    m_card_order.insert(at, card);
    card->hide();
    card->ensurePolished();
    if (!m_states->is_known(id) && !m_states->is_checking(id))
        m_states->check(tweak); // a registry read not reached yet answers at once
    if (m_states->is_checking(id))
        m_waiting.insert(id);
    else
        card->show_checked(m_states->status(id));
    emit card_made(card);
    return card;
}

TweakCard *CardGrid::card(const QString &id)
{
    const auto found = m_index.constFind(id);
    return found == m_index.cend() ? nullptr : make_card(found.value());
}

int CardGrid::screen_capacity() const
{
    // Hidden, the grid has no height yet: a window's worth is assumed.
    const int height = std::max(m_viewport->height(), 600);
    return m_columns * ((height + MinRowHeight - 1) / MinRowHeight);
}

int CardGrid::wanted_count() const
{
    // What is scrolled past, what shows, and one screen ahead. A page not
    // shown yet (the window opens on another) holds its first screen ready
    // and makes the screen ahead when it shows.
    const int scrolled = m_scroll->verticalScrollBar()->value() / MinRowHeight * m_columns;
    return std::min<int>(m_matching.size(), scrolled + (m_seen ? 2 : 1) * screen_capacity());
}

void CardGrid::schedule_grow()
{
    if (m_grow_pending)
        return;
    m_grow_pending = true;
    QTimer::singleShot(0, this, &CardGrid::populate_some);
}

void CardGrid::populate_some()
{
    // Creating, styling and laying out a card costs about two milliseconds; a
    // few per turn of the event loop keep the interface answering meanwhile.
    m_grow_pending = false;
    QElapsedTimer budget;
    budget.start();
    QList<TweakCard *> wanted = m_placed;
    // Rows coming back above move no card below them: the first row stays put.
    int anchor = wanted.isEmpty() ? 0 : row_top(wanted, 0);
    const int first = m_first;
    const bool jumped = jump_rows(wanted, anchor);
    const qsizetype made_from = m_card_order.size(); // the cards made from here on are new
    const bool back = jumped || bring_back_rows(wanted, budget);
    const int target = wanted_count() - m_first;
    // Whole rows: a row's second card may make it taller, and its first would move.
    while (wanted.size() < target
           && (time_to_make(budget, m_card_order.size() - made_from) || wanted.size() % m_columns != 0))
        wanted.append(make_card(m_matching.at(m_first + wanted.size())));
    const qint64 made_at = budget.nsecsElapsed();
    place(wanted);
    // What placing a new card costs (its texts laid out the first time), for
    // the next passes; one slow pass only halves their cards.
    if (const qsizetype made = m_card_order.size() - made_from; made > 0)
        m_place_cost_ns = (m_place_cost_ns + (budget.nsecsElapsed() - made_at) / made) / 2;
    if (back && !m_placed.isEmpty())
        keep_in_place(jumped ? 0 : (first - m_first) / m_columns, anchor);
    drop_far_cards();
    emit cards_placed();
    const bool filled = m_first + m_placed.size() >= wanted_count();
    if (filled && m_list->minimumHeight() > 0)
        m_list->setMinimumHeight(0); // the room held across a jump is filled again
    if (!filled || rows_above_wanted()) {
        m_grow_pending = true;
        QTimer::singleShot(1, this, &CardGrid::populate_some);
        return;
    }
    if (m_populated)
        return;
    m_populated = true;
    emit populated();
}

void CardGrid::drop_card(TweakCard *card)
{
    const QString id = card->meta().id;
    m_grid->removeWidget(card);
    m_cards.remove(id);
    m_card_order.removeOne(card);
    m_waiting.remove(id);
    card->hide();
    card->deleteLater();
}

bool CardGrid::time_to_make(const QElapsedTimer &budget, qsizetype made) const
{
    // Placing the cards made costs more than making them: the pass stops
    // making while there is time left to place what it made. The first card
    // is always made, so that every pass gets on.
    return made == 0 || budget.nsecsElapsed() + (made + 1) * m_place_cost_ns < qint64(PopulateBudgetMs) * 1000000;
}

bool CardGrid::is_idle(const TweakCard *card) const
{
    const QWidget *focus = QApplication::focusWidget();
    return !card->is_checking() && card->switch_box()->isEnabled() && !m_waiting.contains(card->meta().id)
           && !card->graphicsEffect() && !(focus && card->isAncestorOf(focus));
}

void CardGrid::set_room_above(int height)
{
    m_room_above = height;
    QMargins margins = m_grid->contentsMargins();
    margins.setTop(GridMargin + height);
    m_grid->setContentsMargins(margins);
}

int CardGrid::rows_far_above(const QList<TweakCard *> &placed) const
{
    // Whole rows whose next row starts over a screen above the view.
    const int limit = m_scroll->verticalScrollBar()->value() - m_viewport->height();
    int rows = 0;
    while ((rows + 2) * m_columns <= placed.size()) {
        const int next = row_top(placed, rows + 1);
        if (next < 0 || next > limit)
            break;
        for (int i = rows * m_columns; i < (rows + 1) * m_columns; ++i) {
            if (!is_idle(placed.at(i)))
                return rows;
        }
        ++rows;
    }
    return rows;
}

void CardGrid::fit_list_height()
{
    // The scroll area gives the list its new height on a later turn; laid out
    // before that in a list too short, every row would be squeezed.
    if (!m_list->isVisible())
        return;
    const int needed = m_list->layout()->totalHeightForWidth(m_list->width());
    if (needed > m_list->height())
        m_list->resize(m_list->width(), needed);
}

int CardGrid::row_top(const QList<TweakCard *> &placed, int row) const
{
    // A card shorter than its row sits in its middle: the row shows from its highest card.
    int top = std::numeric_limits<int>::max();
    for (int i = row * m_columns; i < std::min<int>(placed.size(), (row + 1) * m_columns); ++i)
        top = std::min(top, placed.at(i)->y());
    return top;
}

void CardGrid::keep_in_place(int row, int y)
{
    // Laid out now, so that no frame shows the grid moved.
    m_grid->activate();
    int moved = row_top(m_placed, row) - y;
    if (moved != 0 && m_first > 0) {
        // The room above takes up the difference (rows that came back at another width).
        set_room_above(std::max(0, m_room_above - moved));
        fit_list_height();
        m_grid->activate();
        moved = row_top(m_placed, row) - y;
    }
    // What the room could not take, the view follows; but a view at the very
    // top stays there, and the rows coming back fill it from the first (a slow
    // machine brings them back after the view got there).
    QScrollBar *bar = m_scroll->verticalScrollBar();
    if (moved != 0 && bar->value() > 0)
        bar->setValue(bar->value() + moved);
}

bool CardGrid::rows_above_wanted() const
{
    return m_first > 0 && m_list->isVisible()
           && GridMargin + m_room_above > m_scroll->verticalScrollBar()->value() - m_viewport->height();
}

bool CardGrid::bring_back_rows(QList<TweakCard *> &wanted, const QElapsedTimer &budget)
{
    if (!rows_above_wanted() || wanted.isEmpty() || wanted.first()->y() < 0)
        return false; // the first row is laid out on a later turn
    int top = row_top(wanted, 0);
    const qsizetype made_from = m_card_order.size();
    bool back = false;
    while (rows_above_wanted() && time_to_make(budget, m_card_order.size() - made_from)) {
        const int first = m_first - m_columns;
        QList<TweakCard *> row;
        for (int i = first; i < m_first; ++i)
            row.append(make_card(m_matching.at(i)));
        m_first = first;
        wanted = row + wanted;
        back = true;
        // The room shrinks by the row's height as it was; keep_in_place()
        // mends what a new width changed.
        const int row_was_at = m_row_tops.takeLast();
        set_room_above(m_first == 0 ? 0 : std::max(0, m_room_above - (top - row_was_at)));
        top = row_was_at;
    }
    return back;
}

bool CardGrid::jump_rows(QList<TweakCard *> &wanted, int &anchor)
{
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const int screen = m_viewport->height();
    if (m_first == 0 || !m_list->isVisible() || GridMargin + m_room_above <= bar->value() + 2 * screen)
        return false;
    if (wanted.isEmpty() || wanted.first()->y() < 0
        || !std::all_of(wanted.cbegin(), wanted.cend(), [this](const TweakCard *c) { return is_idle(c); }))
        return false; // brought back row by row instead
    // The rows wholly over a screen above the view stay let go; from there on
    // the grid is made anew, its first row where it was, and it holds its
    // height until it is filled again.
    QList<int> tops = m_row_tops;
    tops.append(row_top(wanted, 0));
    int rows = 0;
    while (rows + 1 < tops.size() && tops.at(rows + 1) <= bar->value() - screen)
        ++rows;
    anchor = tops.at(rows);
    m_list->setMinimumHeight(m_list->height());
    for (TweakCard *card : std::as_const(wanted))
        drop_card(card);
    wanted.clear();
    m_row_tops.resize(rows);
    m_first = rows * m_columns;
    set_room_above(std::max(0, anchor - GridMargin));
    return true;
}

void CardGrid::drop_far_cards()
{
    // Far out of view, cards only cost memory and every restyle; their states
    // stay in the model and they are made again when they come near.
    const auto idle = [this](const TweakCard *c) { return is_idle(c); };
    const int screen = screen_capacity();
    // Cards the filter hides, beyond a screen of them.
    const QSet<TweakCard *> placed(m_placed.cbegin(), m_placed.cend());
    int hidden = m_card_order.size() - m_placed.size();
    for (int i = m_card_order.size() - 1; i >= 0 && hidden > screen; --i) {
        TweakCard *card = m_card_order.at(i);
        if (!placed.contains(card) && idle(card)) {
            drop_card(card);
            --hidden;
        }
    }
    // And what lies beyond a screen past what the view wants.
    QList<TweakCard *> kept = m_placed;
    const int keep = wanted_count() + screen - m_first;
    while (kept.size() > std::max(keep, 2 * m_columns) && idle(kept.last())) {
        drop_card(kept.last());
        kept.removeLast();
    }
    if (kept.size() != m_placed.size())
        m_placed = kept;
    // And whole rows over a screen above the view: the top margin grows by
    // their height, so the cards below and the view stay where they are.
    if (!m_list->isVisible() || kept.size() < 2 * m_columns)
        return;
    m_grid->activate(); // where the rows are now
    const int rows = rows_far_above(kept);
    if (rows == 0)
        return;
    for (int r = 0; r < rows; ++r) {
        m_row_tops.append(row_top(kept, r));
        for (int i = r * m_columns; i < (r + 1) * m_columns; ++i)
            drop_card(kept.at(i));
    }
    const int room = m_room_above + row_top(kept, rows) - row_top(kept, 0);
    const int anchor = row_top(kept, rows);
    m_first += rows * m_columns;
    set_room_above(room);
    place(kept.mid(rows * m_columns)); // every card left moves up its rows
    keep_in_place(0, anchor);
}

void CardGrid::place(QList<TweakCard *> wanted, bool moved_all)
{
    // Only cards that leave, arrive or move touch the grid; the ones that stay
    // keep their place and their layout.
    const QSet<TweakCard *> staying(wanted.cbegin(), wanted.cend());
    const QSet<TweakCard *> placed(m_placed.cbegin(), m_placed.cend());
    const auto stays = [&](int i) {
        return !moved_all && i < wanted.size() && i < m_placed.size() && wanted.at(i) == m_placed.at(i);
    };
    int changes = 0;
    for (int i = 0; i < m_placed.size(); ++i)
        changes += stays(i) ? 0 : 1;
    changes += std::max<int>(0, wanted.size() - m_placed.size());
    if (changes == 0 && !moved_all)
        return;
    // Many cards shown or hidden one by one each mark their own area dirty;
    // behind a hidden list the lot costs one layout and one paint. Cards that
    // only move rows stay shown (and keep the focus).
    int shown_or_hidden = 0;
    for (TweakCard *card : std::as_const(m_placed))
        shown_or_hidden += staying.contains(card) ? 0 : 1;
    for (TweakCard *card : std::as_const(wanted))
        shown_or_hidden += placed.contains(card) ? 0 : 1;
    const bool many = shown_or_hidden > 2 * screen_capacity() && m_list->isVisible();
    if (many)
        m_list->hide();
    m_grid->setEnabled(false);
    for (int i = 0; i < m_placed.size(); ++i) {
        TweakCard *card = m_placed.at(i);
        if (stays(i))
            continue;
        m_grid->removeWidget(card);
        if (!staying.contains(card))
            card->hide();
    }
    for (int i = 0; i < wanted.size(); ++i) {
        if (stays(i))
            continue;
        m_grid->addWidget(wanted.at(i), i / m_columns, i % m_columns, Qt::AlignTop);
        // Until the posted layout places it, a card coming into the grid waits
        // out of sight rather than over another card at its last place.
        if (!wanted.at(i)->isVisible())
            wanted.at(i)->move(0, OutOfSight);
        wanted.at(i)->show();
    }
    m_placed = wanted;
    m_grid->setEnabled(true);
    m_grid->invalidate();
    if (many)
        m_list->show();
    fit_list_height();
}

void CardGrid::on_state_changed(const QString &id)
{
    if (m_waiting.contains(id) && !m_states->is_checking(id)) {
        m_waiting.remove(id);
        if (TweakCard *card = m_cards.value(id))
            card->show_checked(m_states->status(id));
    }
}

bool CardGrid::cards_settled() const
{
    if (!m_waiting.isEmpty())
        return false;
    return std::none_of(m_card_order.cbegin(), m_card_order.cend(),
                        [](const TweakCard *c) { return c->is_checking(); });
}

bool CardGrid::first_screen_ready() const
{
    if (!m_populated)
        return false;
    const int screen = std::min<int>(m_placed.size(), screen_capacity());
    return std::none_of(m_placed.cbegin(), m_placed.cbegin() + screen,
                        [](const TweakCard *c) { return c->is_checking(); });
}

void CardGrid::show_list(const QList<int> &listed)
{
    m_matching = listed;
    show_from_top();
}

void CardGrid::show_from_top()
{
    // The first screen at once (those made already and, once the page is up,
    // the rest); a screen ahead follows a few cards at a time.
    m_first = 0;
    m_row_tops.clear();
    set_room_above(0);
    m_list->setMinimumHeight(0);
    QList<TweakCard *> wanted;
    const int now = std::min<int>(m_matching.size(), screen_capacity());
    for (int i = 0; i < now; ++i) {
        TweakCard *card = m_cards.value(m_tweaks.at(m_matching.at(i))->meta.id);
        if (!card && !m_populated)
            break;
        wanted.append(card ? card : make_card(m_matching.at(i)));
    }
    place(wanted);
    if (m_populated)
        schedule_grow();
}

void CardGrid::set_columns(int columns)
{
    columns = std::max(1, columns);
    for (int c = 0; c < std::max(columns, m_grid->columnCount()); ++c)
        m_grid->setColumnStretch(c, c < columns ? 1 : 0);
    if (columns == m_columns)
        return;
    m_columns = columns;
    // Every card moves: the grid is laid anew with the same cards, from a
    // first card that starts a row.
    QList<TweakCard *> wanted = m_placed;
    const int first = m_first - m_first % columns;
    for (int i = m_first - 1; i >= first; --i)
        wanted.prepend(make_card(m_matching.at(i)));
    m_first = first;
    // The rows let go had the old width: their room is shared out evenly
    // until they come back and take what they need.
    const int rows = m_first / columns;
    m_row_tops.clear();
    for (int r = 0; r < rows; ++r)
        m_row_tops.append(GridMargin + int(qint64(m_room_above) * r / rows));
    place(wanted, true);
    schedule_grow();
}

bool CardGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_viewport && event->type() == QEvent::Resize) {
        const QMargins margins = m_grid->contentsMargins();
        const int width = m_viewport->width() - margins.left() - margins.right();
        set_columns(card_columns::for_width(width, m_grid->horizontalSpacing()));
        schedule_grow(); // a taller grid shows more
    }
    if (watched == m_viewport && event->type() == QEvent::Show && !m_seen) {
        m_seen = true;
        schedule_grow();
    }
    return QObject::eventFilter(watched, event);
}
