#include "ui/pages/history_page.h"

#include "core/engine/tweak_engine.h"
#include "core/i18n.h"
#include "ui/background_task.h"
#include "ui/pages/page_scaffold.h"
#include "ui/widgets/glass_card.h"
#include "ui/widgets/modern_button.h"
#include "ui/widgets/themed_message_box.h"
#include "ui/widgets/wrap_label.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int RunIdRole = Qt::UserRole + 1;
constexpr int LoadedRole = Qt::UserRole + 2;
constexpr int FailedRole = Qt::UserRole + 3;
constexpr int UndoneRole = Qt::UserRole + 4;

QLabel *label(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *l = new WrapLabel(text, parent); // keeps its sizes across a restyle
    l->setObjectName(objectName);
    l->setWordWrap(true);
    return l;
}

QTreeWidget *tree(const QStringList &headers, QWidget *parent)
{
    auto *t = new QTreeWidget(parent);
    t->setHeaderLabels(headers);
    t->setRootIsDecorated(true);
    t->setUniformRowHeights(true);
    // Every column can be dragged wider; a long key keeps its hive and its
    // value's name, the middle gives way (the whole text is in the tooltip).
    t->header()->setSectionResizeMode(QHeaderView::Interactive);
    t->header()->setStretchLastSection(true);
    t->header()->setMinimumSectionSize(60);
    t->setTextElideMode(Qt::ElideMiddle);
    t->setMinimumHeight(160);
    return t;
}

// A row whose every cell shows its whole text on hover.
QTreeWidgetItem *detail_row(QTreeWidgetItem *parent, const QStringList &cells)
{
    auto *row = new QTreeWidgetItem(parent, cells);
    for (int c = 0; c < cells.size(); ++c)
        row->setToolTip(c, cells.at(c));
    return row;
}

bool is_failure(const QString &outcome)
{
    return outcome.startsWith(QLatin1String("failed")) || outcome.startsWith(QLatin1String("rolled back"));
}

// The number of failed tweaks a finished apply or restore run reports ("3 applied, 1 failed").
int failed_count(const QString &outcome)
{
    static const QRegularExpression pattern(QStringLiteral("(\\d+) failed"));
    const QRegularExpressionMatch match = pattern.match(outcome);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

HistoryPage::UndoChoice ask_with_box(QWidget *parent, const QString &title, const QString &text, bool changed)
{
    const QDialogButtonBox::StandardButtons buttons =
        changed ? QDialogButtonBox::Yes | QDialogButtonBox::YesToAll | QDialogButtonBox::Cancel
                : QDialogButtonBox::Yes | QDialogButtonBox::Cancel;
    ThemedMessageBox box(ThemedMessageBox::Kind::Question, title, text, buttons, parent);
    box.button(QDialogButtonBox::Yes)->setText(changed ? i18n::t(QStringLiteral("hist_undo_leave")) : i18n::t(QStringLiteral("undo")));
    if (changed)
        box.button(QDialogButtonBox::YesToAll)->setText(i18n::t(QStringLiteral("hist_put_back")));
    switch (box.run()) {
    case QDialogButtonBox::Yes: return HistoryPage::UndoChoice::Undo;
    case QDialogButtonBox::YesToAll: return HistoryPage::UndoChoice::UndoAll;
    default: return HistoryPage::UndoChoice::Cancel;
    }
}

// A run's outcome as the journal keeps it ("3 applied, 1 failed") in the
// interface's language; any other text is shown as it stands.
QString outcome_text(const QString &stored)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+) (applied|restored), (\\d+) failed$"));
    const QRegularExpressionMatch match = pattern.match(stored);
    if (!match.hasMatch())
        return stored;
    const QString key = match.captured(2) == QLatin1String("applied") ? QStringLiteral("dlg_outcome_applied")
                                                                       : QStringLiteral("dlg_outcome_restored");
    return i18n::t(key).arg(match.captured(1), match.captured(3));
}

} // namespace

HistoryPage::HistoryPage(TweakEngine *engine, QWidget *parent)
    : QWidget(parent)
    , m_engine(engine)
{
    setObjectName(QStringLiteral("HistoryPage"));
    m_pool.setMaxThreadCount(1);
    m_question = [this](const QString &title, const QString &text, bool changed) {
        return ask_with_box(this, title, text, changed);
    };
    QVBoxLayout *column = build_page_scaffold(this, i18n::t(QStringLiteral("hist_title")),
                                              i18n::t(QStringLiteral("hist_sub")),
                                              QStringLiteral("HistoryContent"), 14);
    QWidget *content = column->parentWidget();

    auto *driftCard = new GlassCard(content);
    driftCard->add_widget(label(i18n::t(QStringLiteral("hist_changed_since")), QStringLiteral("CardTitle"), driftCard));
    m_drift_label = label(i18n::t(QStringLiteral("hist_checking")), QStringLiteral("SectionSubtitle"), driftCard);
    driftCard->add_widget(m_drift_label);
    m_drift = tree({i18n::t(QStringLiteral("col_tweak")), i18n::t(QStringLiteral("col_applied")), i18n::t(QStringLiteral("col_now"))}, driftCard);
    m_drift->setObjectName(QStringLiteral("DriftList"));
    m_drift->setRootIsDecorated(false);
    m_drift->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_drift->setMinimumHeight(110);
    m_drift->hide();
    driftCard->add_widget(m_drift);
    auto *driftButtons = new QHBoxLayout;
    m_check_button = new ModernButton(i18n::t(QStringLiteral("hist_check_again")), driftCard, false);
    m_reapply_button = new ModernButton(i18n::t(QStringLiteral("hist_reapply")), driftCard, false);
    m_forget_button = new ModernButton(i18n::t(QStringLiteral("hist_forget")), driftCard, false);
    for (QPushButton *b : {m_check_button, m_reapply_button, m_forget_button})
        driftButtons->addWidget(b);
    driftButtons->addStretch(1);
    driftCard->add_layout(driftButtons);
    column->addWidget(driftCard);

    // The runs' buttons sit in the card's heading, above the list: however
    // long the list and wherever the page rests, the floating chrome at the
    // window's foot never covers them.
    auto *runsCard = new GlassCard(content);
    auto *runsHead = new QHBoxLayout;
    auto *runsTitle = new QVBoxLayout;
    runsTitle->addWidget(label(i18n::t(QStringLiteral("hist_runs")), QStringLiteral("CardTitle"), runsCard));
    m_journal_label = label(QString(), QStringLiteral("MutedLabel"), runsCard);
    runsTitle->addWidget(m_journal_label);
    runsHead->addLayout(runsTitle, 1);
    m_undo_button = new ModernButton(i18n::t(QStringLiteral("hist_undo_run")), runsCard, false);
    auto *reload = new ModernButton(i18n::t(QStringLiteral("hist_reload")), runsCard, false);
    runsHead->addWidget(m_undo_button, 0, Qt::AlignBottom);
    runsHead->addWidget(reload, 0, Qt::AlignBottom);
    runsCard->add_layout(runsHead);
    m_runs = tree({i18n::t(QStringLiteral("col_time")), i18n::t(QStringLiteral("col_kind")), i18n::t(QStringLiteral("col_tweaks")), i18n::t(QStringLiteral("col_outcome"))},
                  runsCard);
    m_runs->setObjectName(QStringLiteral("RunList"));
    m_runs->setMinimumHeight(320);
    runsCard->add_widget(m_runs);
    m_runs->setAccessibleName(i18n::t(QStringLiteral("hist_runs")));
    m_drift->setAccessibleName(i18n::t(QStringLiteral("hist_changed_since")));
    // Tab in the order they are seen: the drift card's buttons, then Undo, Reload and the runs.
    QWidget::setTabOrder(m_forget_button, m_undo_button);
    QWidget::setTabOrder(m_undo_button, reload);
    QWidget::setTabOrder(reload, m_runs);
    column->addWidget(runsCard);
    column->addStretch(1);

    connect(m_check_button, &QPushButton::clicked, this, &HistoryPage::check_drift);
    connect(m_reapply_button, &QPushButton::clicked, this, &HistoryPage::reapply_selected);
    connect(m_forget_button, &QPushButton::clicked, this, &HistoryPage::forget_selected);
    connect(m_undo_button, &QPushButton::clicked, this, &HistoryPage::_undo_current);
    connect(reload, &QPushButton::clicked, this, &HistoryPage::refresh);
    connect(m_runs, &QTreeWidget::itemExpanded, this, &HistoryPage::_show_details);
    connect(m_runs, &QTreeWidget::currentItemChanged, this, &HistoryPage::update_undo_button);

    refresh();
    check_drift();
}

HistoryPage::~HistoryPage()
{
    m_pool.waitForDone();
}

void HistoryPage::_set_working(int delta)
{
    m_working += delta;
    for (QPushButton *b : {m_reapply_button, m_forget_button, m_check_button})
        b->setEnabled(m_working == 0);
    update_undo_button();
}

qint64 HistoryPage::chosen_run() const
{
    QTreeWidgetItem *item = m_runs->currentItem();
    while (item && item->parent())
        item = item->parent();
    return item ? item->data(0, RunIdRole).toLongLong() : 0;
}

void HistoryPage::update_undo_button()
{
    // Undo acts on the run chosen in the list: with none chosen there is nothing to press.
    QTreeWidgetItem *item = m_runs->currentItem();
    while (item && item->parent())
        item = item->parent();
    const bool undone = item && item->data(0, UndoneRole).toBool();
    m_undo_button->setEnabled(item && !undone && m_working == 0);
    m_undo_button->setToolTip(!item ? i18n::t(QStringLiteral("dlg_undo_pick_first"))
                              : undone ? i18n::t(QStringLiteral("dlg_undo_already"))
                                       : QString());
}

QString HistoryPage::tweak_name(const QString &id) const
{
    const TweakPtr tweak = m_engine ? m_engine->get(id) : nullptr;
    return tweak ? tweak->meta.name : id;
}

QString HistoryPage::kind_text(RunKind kind)
{
    switch (kind) {
    case RunKind::Switch: return i18n::t(QStringLiteral("dlg_kind_switch"));
    case RunKind::Quick: return i18n::t(QStringLiteral("dlg_kind_quick"));
    case RunKind::Restore: return i18n::t(QStringLiteral("dlg_kind_restore"));
    case RunKind::Undo: return i18n::t(QStringLiteral("dlg_kind_undo"));
    case RunKind::Keep: return i18n::t(QStringLiteral("dlg_kind_keep"));
    case RunKind::Batch: break;
    }
    return i18n::t(QStringLiteral("dlg_kind_batch"));
}

void HistoryPage::refresh()
{
    m_runs->clear();
    update_undo_button();
    if (!m_engine)
        return;
    ChangeJournal &journal = m_engine->journal();
    if (!journal.is_open()) {
        m_journal_label->setText(journal.error_text());
        return;
    }
    const QList<JournalRun> runs = journal.runs();
    m_journal_label->setText(runs.isEmpty() ? i18n::t(QStringLiteral("hist_empty"))
                                            : i18n::t(QStringLiteral("hist_hint")));
    for (const JournalRun &run : runs) {
        QStringList names;
        for (const QString &id : run.tweak_ids)
            names.append(tweak_name(id));
        QString outcome = run.unfinished ? i18n::t(QStringLiteral("hist_unfinished")) : outcome_text(run.outcome);
        if (run.undone_by != 0)
            outcome += i18n::t(QStringLiteral("hist_undone_by")).arg(run.undone_by);
        if (!run.restore_point.isEmpty())
            outcome += QStringLiteral(" — ") + run.restore_point;
        auto *item = new QTreeWidgetItem(m_runs, {run.started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                                  kind_text(run.kind),
                                                  names.size() <= 3 ? names.join(QStringLiteral(", "))
                                                                    : i18n::t(QStringLiteral("n_tweaks")).arg(names.size()),
                                                  outcome});
        item->setData(0, RunIdRole, run.id);
        item->setData(0, UndoneRole, run.undone_by != 0);
        item->setToolTip(1, i18n::t(QStringLiteral("dlg_run_tip")).arg(run.id));
        item->setToolTip(2, names.join(u'\n'));
        item->setToolTip(3, outcome);
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    for (int c = 0; c < 3; ++c) {
        m_runs->resizeColumnToContents(c);
        m_runs->setColumnWidth(c, std::clamp(m_runs->columnWidth(c) + 16, 90, 320));
    }
    update_undo_button();
}

void HistoryPage::_show_details(QTreeWidgetItem *item)
{
    if (!item || item->parent() || item->data(0, LoadedRole).toBool())
        return;
    item->setData(0, LoadedRole, true);
    const RunDetails details = m_engine->journal().run_details(item->data(0, RunIdRole).toLongLong());
    // The tweaks that failed come first: their names, then any the journal
    // holds no change of (they failed before writing anything).
    QStringList failed;
    for (const ValueChange &v : details.values)
        if (is_failure(v.outcome) && !failed.contains(tweak_name(v.tweak_id)))
            failed << tweak_name(v.tweak_id);
    for (const StateChange &s : details.states)
        if (is_failure(s.outcome) && !failed.contains(tweak_name(s.tweak_id)))
            failed << tweak_name(s.tweak_id);
    const int unnamed = failed_count(details.run.outcome) - int(failed.size());
    if (!failed.isEmpty() || unnamed > 0) {
        QStringList parts;
        if (!failed.isEmpty())
            parts << i18n::t(QStringLiteral("dlg_failed_tweaks")).arg(failed.join(QStringLiteral(", ")));
        if (unnamed > 0)
            parts << i18n::t(QStringLiteral("dlg_failed_unnamed")).arg(unnamed);
        QTreeWidgetItem *row = detail_row(item, {parts.join(QStringLiteral("; "))});
        row->setData(0, FailedRole, true);
        row->setFirstColumnSpanned(true);
    }
    for (const ValueChange &v : details.values) {
        const StoredValue &after = v.outcome == QLatin1String("pending") ? v.written : v.read_back;
        detail_row(item, {tweak_name(v.tweak_id), v.key.text(),
                          v.before.display() + QStringLiteral("  →  ") + after.display(), v.outcome});
    }
    for (const StateChange &s : details.states) {
        const QString what = s.kind == QLatin1String("key")       ? i18n::t(QStringLiteral("dlg_key_created")).arg(s.target)
                             : s.kind == QLatin1String("service") ? i18n::t(QStringLiteral("dlg_service_state")).arg(s.target)
                             : s.kind == QLatin1String("script")  ? i18n::t(QStringLiteral("dlg_script_state"))
                                                                  : s.kind;
        detail_row(item, {tweak_name(s.tweak_id), what, s.before + QStringLiteral("  →  ") + s.after, s.outcome});
    }
    if (details.values.isEmpty() && details.states.isEmpty())
        detail_row(item, {QString(), i18n::t(QStringLiteral("hist_nothing_changed"))});
}

void HistoryPage::_undo_current()
{
    const qint64 run = chosen_run();
    if (run == 0) {
        emit notify(i18n::t(QStringLiteral("hist_choose_run")), QStringLiteral("warning"));
        return;
    }
    undo_run(run);
}

void HistoryPage::undo_run(qint64 run_id)
{
    if (!m_engine || m_working > 0)
        return;
    const std::optional<JournalRun> run = m_engine->journal().run(run_id);
    if (!run) {
        emit notify(i18n::t(QStringLiteral("hist_no_run")).arg(run_id), QStringLiteral("error"));
        return;
    }
    const QStringList changed = m_engine->changed_since(run_id);
    QString text = i18n::t(QStringLiteral("hist_undo_q"))
                       .arg(run_id)
                       .arg(kind_text(run->kind), run->started.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    if (!changed.isEmpty())
        text += QStringLiteral("\n\n") + i18n::t(QStringLiteral("dlg_changed_by_others")) + u'\n'
                + changed.mid(0, 12).join(u'\n')
                + (changed.size() > 12 ? i18n::t(QStringLiteral("hist_and_more")).arg(changed.size() - 12) : QString());
    const UndoChoice choice = m_question(i18n::t(QStringLiteral("hist_undo_run")), text, !changed.isEmpty());
    if (choice == UndoChoice::Cancel)
        return;
    const bool force = choice == UndoChoice::UndoAll;
    _set_working(1);
    TweakEngine *engine = m_engine;
    ui::run_in_background<UndoReport>(
        &m_pool, this, [engine, run_id, force] { return engine->undo_run(run_id, force); },
        [this](UndoReport report) {
            _set_working(-1);
            emit notify(report.message, report.success ? QStringLiteral("success") : QStringLiteral("warning"));
            refresh();
            emit machine_changed();
            check_drift();
        });
}

void HistoryPage::check_drift()
{
    if (!m_engine)
        return;
    _set_working(1);
    TweakEngine *engine = m_engine;
    ui::run_in_background<QList<DriftItem>>(
        &m_pool, this, [engine] { return engine->check_drift(); },
        [this](QList<DriftItem> items) {
            _set_working(-1);
            m_drift_items = items;
            m_drift->clear();
            for (const DriftItem &d : std::as_const(m_drift_items)) {
                auto *row = new QTreeWidgetItem(m_drift, {d.name, d.applied_at.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                                          d.state});
                row->setData(0, Qt::UserRole, d.tweak_id);
            }
            m_drift_label->setText(m_drift_items.isEmpty()
                                       ? i18n::t(QStringLiteral("hist_all_hold"))
                                       : i18n::t(QStringLiteral("dlg_drift_count")).arg(m_drift_items.size()));
            // The list and its buttons only while there is something to act on.
            const bool any = !m_drift_items.isEmpty();
            m_drift->setVisible(any);
            m_reapply_button->setVisible(any);
            m_forget_button->setVisible(any);
            emit drift_checked(int(m_drift_items.size()));
        });
}

QStringList HistoryPage::_selected_drift() const
{
    QStringList ids;
    for (QTreeWidgetItem *item : m_drift->selectedItems())
        ids.append(item->data(0, Qt::UserRole).toString());
    if (ids.isEmpty())
        for (const DriftItem &d : m_drift_items)
            ids.append(d.tweak_id); // nothing chosen: all of them
    return ids;
}

void HistoryPage::reapply_selected()
{
    const QStringList ids = _selected_drift();
    if (ids.isEmpty() || m_working > 0)
        return;
    _set_working(1);
    TweakEngine *engine = m_engine;
    ui::run_in_background<QList<TweakResult>>(
        &m_pool, this, [engine, ids] { return engine->reapply(ids); },
        [this](QList<TweakResult> results) {
            _set_working(-1);
            int ok = 0;
            for (const TweakResult &r : results)
                ok += r.success ? 1 : 0;
            emit notify(i18n::t(QStringLiteral("hist_reapplied")).arg(ok).arg(results.size()),
                        ok == results.size() ? QStringLiteral("success") : QStringLiteral("warning"));
            refresh();
            emit machine_changed();
            check_drift();
        });
}

void HistoryPage::forget_selected()
{
    const QStringList ids = _selected_drift();
    if (ids.isEmpty() || m_working > 0)
        return;
    for (const QString &id : ids)
        m_engine->forget(id);
    emit notify(i18n::t(QStringLiteral("hist_forgot")).arg(ids.size()),
                QStringLiteral("info"));
    check_drift();
}
