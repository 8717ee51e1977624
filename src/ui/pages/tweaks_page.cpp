#include "ui/pages/tweaks_page.h"

#include "core/config_manager.h"
#include "core/engine/evidence.h"
#include "core/engine/quick_optimize.h"
#include "core/i18n.h"
#include "core/engine/tweak_engine.h"
#include "core/i18n.h"
#include "core/plan/change_planner.h"
#include "core/setting_keys.h"
#include "core/presets/preset_store.h"
#include "core/tweaks/preference_only.h"
#include "ui/count_words.h"
#include "ui/pages/batch_runner.h"
#include "ui/pages/card_grid.h"
#include "ui/pages/card_states.h"
#include "ui/pages/category_list.h"
#include "ui/pages/tweak_info_text.h"
#include "ui/pages/tweaks_header.h"
#include "ui/pages/tweak_state_model.h"
#include "ui/widgets/batch_details.h"
#include "ui/widgets/link_button.h"
#include "ui/widgets/modern_button.h"
#include "ui/widgets/plan_export_button.h"
#include "ui/widgets/presets_dialog.h"
#include "ui/widgets/preview_dialog.h"
#include "ui/widgets/search_miss_note.h"
#include "ui/widgets/themed_message_box.h"
#include "ui/widgets/tweak_card.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString All = QStringLiteral("All");

// One tweak's line of a batch: the result's own message when it names the
// tweak already, else the name and the message.
QString batch_line(const ChangeOutcome &outcome, const QString &name)
{
    const QString mark = outcome.applied ? QStringLiteral("\u2713") : QStringLiteral("\u2715");
    if (outcome.message.isEmpty())
        return mark + QLatin1Char(' ') + name;
    if (!name.isEmpty() && outcome.message.contains(name, Qt::CaseInsensitive))
        return mark + QLatin1Char(' ') + outcome.message;
    return QStringLiteral("%1 %2 \u2014 %3").arg(mark, name, outcome.message);
}

} // namespace

TweaksPage::TweaksPage(TweakEngine *engine, ConfigManager *config, QWidget *parent)
    : QWidget(parent), m_engine(engine), m_config(config)
{
    m_runner = std::make_unique<BatchRunner>(engine, config, this);
    connect(m_runner.get(), &BatchRunner::notify, this, &TweaksPage::notify);
    connect(m_runner.get(), &BatchRunner::busy_changed, this, &TweaksPage::update_buttons);
    connect(m_runner.get(), &BatchRunner::batch_finished, this, &TweaksPage::show_result);
    connect(m_runner.get(), &BatchRunner::restore_finished, this, [this](const QString &id) {
        m_batch_details->forget({id}); // an undone tweak leaves the last batch's strip
        refresh_after_change({id});
    });
    connect(m_runner.get(), &BatchRunner::waiting_batch_due, this, &TweaksPage::_run_apply);
    m_states = new TweakStateModel(this);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_header = new TweaksHeader(this);
    connect(m_header->search(), &QLineEdit::textChanged, this, [this] {
        // A search looks through every category; the side bar then narrows it.
        const bool starting = m_laid_out_search.isEmpty() && !m_header->search()->text().trimmed().isEmpty();
        _select_category(starting ? All : m_active_category);
    });
    connect(m_header->apply_selected_button(), &QPushButton::clicked, this, &TweaksPage::_apply_selected);
    connect(m_header->quick_button(), &QPushButton::clicked, this, &TweaksPage::_apply_recommended);
    connect(m_header->presets_button(), &QPushButton::clicked, this, &TweaksPage::_show_presets);
    root->addWidget(m_header);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_tweaks = m_engine->get_all();
    m_shared = std::make_unique<SharedValues>(m_tweaks);
    for (const TweakPtr &tweak : std::as_const(m_tweaks))
        if (is_preference_only(*tweak))
            m_preference_ids.insert(tweak->meta.id);
    m_categories = new CategoryList(QStringList{All} + m_engine->get_categories(), this);
    connect(m_categories, &CategoryList::chosen, this, &TweaksPage::_select_category);
    update_category_counts();
    body->addWidget(m_categories); // its category list scrolls on its own

    auto *right = new QVBoxLayout;
    right->setContentsMargins(20, 8, 24, 16);
    right->setSpacing(12);
    m_stats_lbl = new QLabel(this);
    m_stats_lbl->setObjectName(QStringLiteral("TweaksStats"));
    m_stats_lbl->setStyleSheet(QStringLiteral("color: #737373; font-size: 12px; padding-left: 2px; background: transparent;"));
    m_hide_preferences_box = new QCheckBox(QStringLiteral("Hide preference-only tweaks"), this);
    m_hide_preferences_box->setObjectName(QStringLiteral("HidePreferences"));
    m_hide_preferences_box->setToolTip(QString::fromLatin1(TweakCard::PreferenceDetail));
    m_hide_preferences_box->setStyleSheet(QStringLiteral("font-size: 12px; background: transparent;")); // the theme colours it
    connect(m_hide_preferences_box, &QCheckBox::toggled, this, [this] {
        m_relist = true; // the grid must be laid out again
        _select_category(m_active_category);
    });
    // What is marked for "Apply selected" and presets, and a way to clear it;
    // in the row of the counts, so that it never moves the grid.
    m_selection_lbl = new QLabel(this);
    m_selection_lbl->setObjectName(QStringLiteral("SelectionCount"));
    m_selection_lbl->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600; background: transparent;"));
    m_clear_selection = new LinkButton(i18n::t(QStringLiteral("clear_selection")), this);
    m_clear_selection->setObjectName(QStringLiteral("ClearSelection"));
    m_clear_selection->setAccessibleName(i18n::t(QStringLiteral("clear_selection_name")));
    connect(m_clear_selection, &QPushButton::clicked, this, &TweaksPage::clear_selection);
    m_hide_no_effect_box = new QCheckBox(i18n::t(QStringLiteral("hide_no_effect")), this);
    m_hide_no_effect_box->setObjectName(QStringLiteral("HideNoEffect"));
    m_hide_no_effect_box->setToolTip(i18n::t(QStringLiteral("hide_no_effect_tip")));
    m_hide_no_effect_box->setStyleSheet(m_hide_preferences_box->styleSheet());
    connect(m_hide_no_effect_box, &QCheckBox::toggled, this, [this] {
        m_relist = true;
        _select_category(m_active_category);
    });
    auto *stats_row = new QHBoxLayout;
    stats_row->addWidget(m_stats_lbl);
    stats_row->addSpacing(12);
    stats_row->addWidget(m_selection_lbl);
    stats_row->addWidget(m_clear_selection);
    // The last batch's strip shares the row: its coming and going moves no card.
    m_batch_details = new BatchDetails(this);
    stats_row->addSpacing(12);
    stats_row->addWidget(m_batch_details);
    m_stats_lbl->setMinimumHeight(BatchDetails::StripHeight);
    stats_row->addStretch();
    stats_row->addWidget(m_hide_no_effect_box);
    stats_row->addWidget(m_hide_preferences_box);
    right->addLayout(stats_row);
    m_search_miss = new SearchMissNote(this);
    connect(m_search_miss, &SearchMissNote::clear_requested, m_header->search(), &QLineEdit::clear);
    right->addWidget(m_search_miss);

    m_grid = new CardGrid(m_states, this);
    connect(m_grid, &CardGrid::card_created, this, &TweaksPage::wire_card);
    connect(m_grid, &CardGrid::card_made, this, &TweaksPage::card_made);
    connect(m_grid, &CardGrid::cards_placed, this, &TweaksPage::schedule_header_update);
    connect(m_grid, &CardGrid::populated, this, [this] {
        update_buttons();
        emit populated();
    });
    // After the grid's own: it shows the answers its cards waited for first.
    connect(m_states, &TweakStateModel::changed, this, &TweaksPage::on_state_changed);
    right->addWidget(m_grid->view(), 1);
    body->addLayout(right, 1);
    root->addLayout(body, 1);

    _populate();
    _select_category(All);
    update_buttons();
    update_selection();
}

TweaksPage::~TweaksPage()
{
    // Work still out holds the engine's tweaks; let it end before the page goes.
    m_runner.reset();
}

void TweaksPage::_populate()
{
    m_tweaks = m_engine->get_all();
    m_laid_out = false;
    m_grid->reset(m_tweaks);
}

void TweaksPage::wire_card(TweakCard *card)
{
    const QString id = card->meta().id;
    connect(card, &TweakCard::apply_clicked, this, &TweaksPage::_apply_one);
    connect(card, &TweakCard::restore_clicked, this, &TweaksPage::_restore_one);
    connect(card, &TweakCard::info_clicked, this, &TweaksPage::_show_info);
    connect(card, &TweakCard::mark_changed, this, &TweaksPage::_on_select);
    connect(card, &TweakCard::nothing_to_undo, this, &TweaksPage::_nothing_to_undo);
    card->set_origin_check(applied_by_program_check(m_engine, m_shared.get(), id));
    if (m_selected.contains(id))
        card->set_marked(true);
}

QPoint TweaksPage::toast_corner()
{
    // Panels shown or grown just now take their place first (their new sizes
    // travel up as posted layout requests).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    layout()->activate();
    int bottom = -1;
    // The panels between the header and the cards hold buttons too.
    for (QWidget *panel : QList<QWidget *>{m_header, m_batch_details, m_search_miss}) {
        if (panel->isVisibleTo(this))
            bottom = std::max(bottom, panel->mapTo(this, QPoint(0, panel->height())).y());
    }
    return {m_categories->mapTo(this, QPoint(m_categories->width(), 0)).x(), bottom};
}

void TweaksPage::on_state_changed()
{
    schedule_header_update();
    if (!m_states_reported && all_states_known()) {
        m_states_reported = true;
        emit states_known();
    }
}

void TweaksPage::refresh_card_state(const QString &id)
{
    if (TweakCard *card = m_grid->made_card(id)) {
        card->refresh_state();
    } else if (const TweakPtr tweak = m_engine->get(id)) {
        m_states->check(tweak);
    }
}

bool TweaksPage::all_states_known() const
{
    return m_states->all_known() && m_grid->cards_settled();
}

bool TweaksPage::in_category(const TweakMeta &meta, const QString &category) const
{
    return category == All || meta.category == category;
}

bool TweaksPage::is_listed(const TweakMeta &meta, const QString &category) const
{
    if (m_hide_preferences_box && m_hide_preferences_box->isChecked() && m_preference_ids.contains(meta.id))
        return false;
    if (m_hide_no_effect_box && m_hide_no_effect_box->isChecked() && meta.evidence_grade == evidence::NoEffect)
        return false;
    return in_category(meta, category) && matches_search(meta);
}

bool TweaksPage::matches_search(const TweakMeta &meta) const
{
    const QString needle = m_header->search() ? m_header->search()->text().trimmed() : QString();
    if (needle.isEmpty())
        return true;
    for (const QString *field : {&meta.name, &meta.description, &meta.id, &meta.category}) {
        if (field->contains(needle, Qt::CaseInsensitive))
            return true;
    }
    // "documented", "no effect" ... find the tweaks of that evidence.
    return !meta.evidence_grade.isEmpty()
           && i18n::t(QStringLiteral("evidence_") + meta.evidence_grade).contains(needle, Qt::CaseInsensitive);
}

int TweaksPage::count_matching(const QString &category) const
{
    int count = 0;
    for (const TweakPtr &tweak : m_tweaks)
        count += is_listed(tweak->meta, category) ? 1 : 0;
    return count;
}

void TweaksPage::_select_category(const QString &key)
{
    m_active_category = key;
    m_categories->set_active(key);
    m_header->title()->setText(key == All ? QStringLiteral("Tune system") : key);
    // Re-selecting what is shown (after a batch) only recounts: the grid stays.
    const QString search = m_header->search()->text().trimmed();
    if (!m_laid_out || m_relist || key != m_laid_out_category || search != m_laid_out_search) {
        const bool changed = m_laid_out;
        m_relist = false;
        _filter(key);
        m_laid_out = true;
        m_laid_out_category = key;
        m_laid_out_search = search;
        if (changed)
            m_grid->view()->verticalScrollBar()->setValue(0); // a new list starts at its top
    }
    update_header();
    update_category_counts();
}

void TweaksPage::update_header()
{
    m_header_update_pending = false;
    // Totals come from the catalog, so they hold while the cards are still being made.
    const int total = count_matching(m_active_category);
    // Every listed tweak counts, its card made or not: the model knows its state.
    CardCounts counts;
    for (const TweakPtr &tweak : std::as_const(m_tweaks)) {
        const TweakMeta &meta = tweak->meta;
        if (!is_listed(meta, m_active_category))
            continue;
        const TweakCard *card = m_grid->made_card(meta.id);
        const bool on = card ? card->is_active() || card->is_selected()
                             : m_selected.contains(meta.id) || m_states->status(meta.id) == TweakStatus::APPLIED;
        counts.add(m_preference_ids.contains(meta.id), on);
    }
    const QString where = m_active_category == All ? QStringLiteral("in all categories")
                                                   : QStringLiteral("in this category");
    m_header->subtitle()->setText(QStringLiteral("%1 %2, %3. Every change reversible "
                                           "from your backup history.")
                                .arg(tweak_count(total), where, counts.text()));
    m_stats_lbl->setText(tweak_count(total) + QStringLiteral(" shown"));
    // Cards not made yet may still match: the note waits for the whole catalog.
    const QString needle = m_header->search()->text().trimmed();
    m_search_miss->show_for(total == 0 && !m_tweaks.isEmpty() ? needle : QString());
}

void TweaksPage::update_category_counts()
{
    m_categories->update_counts([this](const QString &key) { return count_matching(key); });
}

void TweaksPage::schedule_header_update()
{
    // Hundreds of state answers can arrive in a burst; count once per burst.
    if (m_header_update_pending)
        return;
    m_header_update_pending = true;
    QTimer::singleShot(0, this, &TweaksPage::update_header);
}

void TweaksPage::_filter(const QString &category)
{
    QList<int> listed;
    for (int i = 0; i < m_tweaks.size(); ++i) {
        if (is_listed(m_tweaks.at(i)->meta, category))
            listed.append(i);
    }
    m_grid->show_list(listed);
}

void TweaksPage::_on_select(const QString &id, bool on)
{
    if (on)
        m_selected.insert(id);
    else
        m_selected.remove(id);
    update_selection();
}

void TweaksPage::clear_selection()
{
    for (TweakCard *card : made_cards())
        card->set_marked(false);
    m_selected.clear();
    update_selection();
}

void TweaksPage::update_selection()
{
    const bool any = !m_selected.isEmpty();
    m_selection_lbl->setText(i18n::t(QStringLiteral("n_selected"), {{QStringLiteral("count"), m_selected.size()}}));
    m_selection_lbl->setVisible(any);
    m_clear_selection->setVisible(any);
}

bool TweaksPage::confirm(const ChangeCheck &check, bool always_preview)
{
    if (check.has_conflicts()) {
        emit notify(QStringLiteral("Not applied: ") + check.conflicts.join(QStringLiteral("; ")), QStringLiteral("error"));
        _preview(check.plan, QStringLiteral("Conflicting tweaks"));
        return false;
    }
    if (check.ids.size() <= 1 && !always_preview)
        return true;
    if (!check.is_admin) {
        _warn(QStringLiteral("Administrator required"),
              QStringLiteral("Many tweaks will not apply correctly unless the application is running as "
                             "Administrator.\n\nUse the Run as Administrator button at the top, then try again.\n\n"
                             "You can still continue, but registry/service changes that need elevation will fail."));
    }
    if (!always_preview && !m_config->get_bool(setting_keys::ConfirmBeforeApply, true))
        return true;
    return _preview(check.plan, QStringLiteral("Confirm Apply"));
}

QStringList TweaksPage::selected_ids() const
{
    QStringList ids;
    for (const TweakPtr &tweak : m_tweaks)
        if (m_selected.contains(tweak->meta.id))
            ids << tweak->meta.id;
    return ids;
}

PresetStore &TweaksPage::presets()
{
    if (!m_presets)
        m_presets = PresetStore::for_engine(*m_engine);
    return *m_presets;
}

void TweaksPage::_show_presets()
{
    PresetsDialog dialog(&presets(), selected_ids(), this);
    Preset chosen;
    bool load = false;
    connect(&dialog, &PresetsDialog::load_requested, this, [&](const Preset &preset) {
        chosen = preset;
        load = true;
    });
    dialog.exec();
    if (load)
        load_preset(chosen);
}

void TweaksPage::load_preset(const Preset &preset)
{
    if (is_busy()) {
        emit notify(QStringLiteral("Another change is still running; load the preset again when it has finished."),
                    QStringLiteral("warning"));
        return;
    }
    QStringList ids;
    for (const QString &id : preset.tweaks)
        if (m_engine->get(id))
            ids << id;
    const QSet<QString> chosen(ids.cbegin(), ids.cend());
    for (TweakCard *card : std::as_const(made_cards()))
        card->set_marked(chosen.contains(card->meta().id));
    m_selected = chosen;
    update_selection();
    if (ids.isEmpty()) {
        emit notify(QStringLiteral("The preset \u201c%1\u201d holds no tweak.").arg(preset.name), QStringLiteral("warning"));
        return;
    }
    start_batch(ids, true, RunKind::Batch);
}

void TweaksPage::_apply_one(const QString &id)
{
    _run_apply({id}, RunKind::Switch);
}

void TweaksPage::_apply_selected()
{
    if (m_selected.isEmpty()) {
        emit notify(QStringLiteral("No tweaks selected."), QStringLiteral("warning"));
        return;
    }
    _run_apply(selected_ids());
}

void TweaksPage::_apply_recommended()
{
    const QStringList ids = quick_optimize_ids(m_engine->get_all(), QuickOptimizeCount);
    if (ids.isEmpty()) {
        emit notify(QStringLiteral("No recommended tweaks found."), QStringLiteral("warning"));
        return;
    }
    // The set is applied as it is: the selection stays what the user marked,
    // and every switch keeps showing its tweak's state.
    for (TweakCard *card : made_cards())
        card->sync_switch();
    _run_apply(ids, RunKind::Quick);
}

void TweaksPage::_clear_card_effects()
{
    for (TweakCard *card : made_cards()) {
        if (card->graphicsEffect())
            card->setGraphicsEffect(nullptr);
    }
}

void TweaksPage::_run_apply(const QStringList &ids, RunKind kind)
{
    if (ids.isEmpty())
        return;
    if (m_runner->is_applying()) {
        emit notify(QStringLiteral("Another apply is still running; try again when it has finished."),
                    QStringLiteral("warning"));
        return;
    }
    if (m_runner->restores_pending() > 0) {
        m_runner->run_after_restores(ids, kind);
        return;
    }
    start_batch(ids, false, kind);
}

void TweaksPage::start_batch(const QStringList &ids, bool always_preview, RunKind kind)
{
    if (ids.isEmpty() || is_busy())
        return;
    const ChangeCheck check = m_runner->check(ids);
    if (!confirm(check, always_preview))
        return;
    _clear_card_effects();
    m_runner->start(check, kind);
}

void TweaksPage::show_result(const ChangeResult &result)
{
    const int success = result.applied_count();
    const int fail = result.failed_count();
    QStringList ids;
    for (const ChangeOutcome &outcome : result.outcomes)
        ids << outcome.id;

    // Each card of the batch shows what its tweak now reports, failed ones
    // included, and so does every card sharing a value with one of them.
    refresh_after_change(ids);

    // Each tweak's own result line, when the user asked for detailed output.
    if (m_config && m_config->get_bool(setting_keys::ShowDetailedOutput, true)) {
        QStringList lines;
        QList<bool> succeeded;
        for (int i = 0; i < result.outcomes.size(); ++i) {
            const ChangeOutcome &outcome = result.outcomes.at(i);
            lines << batch_line(outcome, outcome.name.isEmpty() ? QStringLiteral("Tweak %1").arg(i + 1) : outcome.name);
            succeeded << outcome.applied;
        }
        m_batch_details->show_results(ids, lines, succeeded);
    } else {
        m_batch_details->clear();
    }

    // After the details, so that the window places the toasts below them.
    QStringList applied;
    for (const ChangeOutcome &outcome : result.outcomes)
        if (outcome.applied)
            applied << outcome.id;
    // The toast offers to take back what was just applied, one restore a tweak.
    const auto undo = [self = QPointer<TweaksPage>(this), applied] {
        if (!self)
            return;
        for (const QString &id : applied)
            self->_restore_one(id);
    };
    if (fail == 0 && success > 0) {
        const QString text = QStringLiteral("%1 applied successfully.").arg(tweak_count(success));
        emit notify(text, QStringLiteral("success"));
        emit notify_action(text, QStringLiteral("success"), i18n::t(QStringLiteral("undo")), undo);
    }
    else if (success > 0)
        emit notify(QStringLiteral("%1 applied, %2 failed.").arg(success).arg(fail), QStringLiteral("warning"));
    else
        emit notify(QStringLiteral("Done \u2014 nothing applied. Try Run as Administrator."), QStringLiteral("error"));
    if (result.restart_required())
        emit notify(QStringLiteral("Restart recommended for some tweaks."), QStringLiteral("warning"));

    QString line = QStringLiteral("Applied ") + tweak_count(success);
    if (fail > 0)
        line += QStringLiteral(", %1 failed").arg(fail);
    emit batch_summary(line);

    _select_category(m_active_category);
}

void TweaksPage::_restore_one(const QString &id)
{
    const TweakPtr tweak = m_engine->get(id);
    if (!tweak) {
        emit notify(QStringLiteral("Unknown tweak: %1").arg(id), QStringLiteral("error"));
        return;
    }
    if (m_runner->is_applying()) {
        emit notify(QStringLiteral("Wait for the apply to finish, then switch '%1' off.").arg(tweak->meta.name),
                    QStringLiteral("warning"));
        return;
    }
    m_runner->restore(tweak);
    if (TweakCard *card = m_grid->made_card(id))
        card->show_working(QStringLiteral("Restoring\u2026"));
}

void TweaksPage::refresh_after_change(const QStringList &ids)
{
    // Cards not made yet are rechecked in the model; they show its answer when made.
    refresh_changed_cards(*m_shared, ids, [this](const QString &id) { refresh_card_state(id); });
}

void TweaksPage::_nothing_to_undo(const QString &id)
{
    const TweakPtr tweak = m_engine->get(id);
    const QString name = tweak ? tweak->meta.name : id;
    emit notify(QStringLiteral("Nothing to undo: %1 was already set on this PC before this program changed it.").arg(name),
                QStringLiteral("info"));
}

void TweaksPage::_show_info(const QString &id)
{
    const TweakPtr tweak = m_engine->get(id);
    if (!tweak)
        return;
    _inform(QStringLiteral("Tweak Information"),
            TweakInfoText::describe(tweak->meta, m_preference_ids.contains(id))
                + TweakInfoText::plan_html(ChangePlanner::with_journal(*m_engine).plan_tweak(*tweak)));
}

void TweaksPage::refresh_cards()
{
    // The machine changed elsewhere (an undo in History): the last batch's strip no longer holds.
    m_batch_details->clear();
    // Cards made check again themselves; the other tweaks in the model, the
    // registry reads a few at a time.
    QList<TweakPtr> others;
    for (const TweakPtr &tweak : std::as_const(m_tweaks)) {
        if (TweakCard *card = m_grid->made_card(tweak->meta.id))
            card->refresh_state();
        else
            others.append(tweak);
    }
    m_states->check_all(others);
}

void TweaksPage::update_buttons()
{
    const bool idle = !is_busy() && is_populated();
    m_header->apply_selected_button()->setEnabled(idle);
    m_header->quick_button()->setEnabled(idle);
    m_header->presets_button()->setEnabled(idle);
}

void TweaksPage::_warn(const QString &title, const QString &text)
{
    ThemedMessageBox::warn(this, title, text);
}

bool TweaksPage::_ask(const QString &title, const QString &text)
{
    return ThemedMessageBox::ask(this, title, text);
}

bool TweaksPage::_preview(const ChangePlan &plan, const QString &title)
{
    PreviewDialog dialog(plan, title, PreviewDialog::Mode::Confirm, this);
    dialog.add_export(new PlanExportButton(plan, &dialog));
    connect(&dialog, &PreviewDialog::notify, this, &TweaksPage::notify);
    return dialog.exec() == QDialog::Accepted;
}

void TweaksPage::_inform(const QString &title, const QString &rich_text)
{
    ThemedMessageBox::inform(this, title, rich_text, Qt::RichText);
}
