#include "ui/pages/tweaks_page.h"

#include "core/admin.h"
#include "core/config_manager.h"
#include "core/engine/quick_optimize.h"
#include "core/engine/tweak_engine.h"
#include "core/i18n.h"
#include "core/plan/change_planner.h"
#include "core/presets/preset_store.h"
#include "core/setting_keys.h"
#include "core/tweaks/preference_only.h"
#include "ui/pages/admin_choice.h"
#include "ui/pages/batch_report.h"
#include "ui/pages/batch_runner.h"
#include "ui/pages/card_grid.h"
#include "ui/pages/card_states.h"
#include "ui/pages/category_list.h"
#include "ui/pages/tweak_filter.h"
#include "ui/pages/tweak_info_text.h"
#include "ui/pages/tweaks_header.h"
#include "ui/pages/tweaks_status_row.h"
#include "ui/pages/tweak_state_model.h"
#include "ui/resume_arguments.h"
#include "ui/widgets/batch_details.h"
#include "ui/widgets/modern_button.h"
#include "ui/widgets/plan_export_button.h"
#include "ui/widgets/presets_dialog.h"
#include "ui/widgets/preview_dialog.h"
#include "ui/widgets/search_miss_note.h"
#include "ui/widgets/themed_message_box.h"
#include "ui/widgets/tweak_card.h"

#include <QApplication>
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

QString t(const char *key, const QVariantHash &values = {})
{
    return i18n::t(QString::fromLatin1(key), values);
}

} // namespace

TweaksPage::TweaksPage(TweakEngine *engine, ConfigManager *config, QWidget *parent)
    : QWidget(parent), m_engine(engine), m_config(config)
{
    m_tweaks = m_engine->get_all();
    m_shared = std::make_unique<SharedValues>(m_tweaks);
    QSet<QString> preference_ids;
    for (const TweakPtr &tweak : std::as_const(m_tweaks))
        if (is_preference_only(*tweak))
            preference_ids.insert(tweak->meta.id);
    m_filter = std::make_unique<TweakFilter>(preference_ids);
    m_report = new BatchReport(m_engine, m_shared.get(), this);
    connect(m_report, &BatchReport::notify, this, &TweaksPage::notify);
    connect(m_report, &BatchReport::notify_action, this, &TweaksPage::notify_action);
    connect(m_report, &BatchReport::summary, this, &TweaksPage::batch_summary);
    connect(m_report, &BatchReport::restore_wanted, this, [this](const QStringList &ids) {
        for (const QString &id : ids)
            restore_one(id);
    });
    connect(m_report, &BatchReport::restart_as_admin_wanted, this, &TweaksPage::restart_as_admin);

    m_runner = std::make_unique<BatchRunner>(engine, config, this);
    connect(m_runner.get(), &BatchRunner::notify, this, &TweaksPage::notify);
    connect(m_runner.get(), &BatchRunner::restore_ended, m_report, &BatchReport::restore_ended);
    connect(m_runner.get(), &BatchRunner::busy_changed, this, &TweaksPage::update_buttons);
    connect(m_runner.get(), &BatchRunner::batch_finished, this, &TweaksPage::show_result);
    connect(m_runner.get(), &BatchRunner::restore_finished, this, [this](const QString &id) {
        m_batch_details->forget({id}); // an undone tweak leaves the last batch's strip
        refresh_after_change({id});
    });
    connect(m_runner.get(), &BatchRunner::waiting_batch_due, this, &TweaksPage::run_apply);
    m_states = new TweakStateModel(this);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_header = new TweaksHeader(this);
    connect(m_header->search(), &QLineEdit::textChanged, this, [this] {
        // A search looks through every category; the side bar then narrows it.
        const bool starting = m_laid_out_search.isEmpty() && !m_header->search()->text().trimmed().isEmpty();
        select_category(starting ? TweakFilter::all() : m_active_category);
    });
    connect(m_header->apply_selected_button(), &QPushButton::clicked, this, &TweaksPage::apply_selected);
    connect(m_header->quick_button(), &QPushButton::clicked, this, &TweaksPage::apply_recommended);
    connect(m_header->presets_button(), &QPushButton::clicked, this, &TweaksPage::show_presets);
    root->addWidget(m_header);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_categories = new CategoryList(QStringList{TweakFilter::all()} + m_engine->get_categories(), this);
    connect(m_categories, &CategoryList::chosen, this, &TweaksPage::select_category);
    update_category_counts();
    body->addWidget(m_categories); // its category list scrolls on its own

    auto *right = new QVBoxLayout;
    right->setContentsMargins(20, 8, 24, 16);
    right->setSpacing(12);
    connect(m_header, &TweaksHeader::filters_changed, this, [this] {
        m_filter->set_hide_preferences(m_header->hides_preferences());
        m_filter->set_hide_no_effect(m_header->hides_no_effect());
        m_relist = true; // the grid must be laid out again
        select_category(m_active_category);
    });
    m_status_row = new TweaksStatusRow(this);
    connect(m_status_row, &TweaksStatusRow::clear_selection_requested, this, &TweaksPage::clear_selection);
    m_batch_details = m_status_row->batch_details();
    right->addLayout(m_status_row->row());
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

    populate_grid();
    select_category(TweakFilter::all());
    update_buttons();
    update_selection();
}

TweaksPage::~TweaksPage()
{
    // Work still out holds the engine's tweaks; let it end before the page goes.
    m_runner.reset();
}

void TweaksPage::populate_grid()
{
    m_tweaks = m_engine->get_all();
    m_laid_out = false;
    m_grid->reset(m_tweaks);
}

void TweaksPage::wire_card(TweakCard *card)
{
    const QString id = card->meta().id;
    connect(card, &TweakCard::apply_clicked, this, &TweaksPage::apply_one);
    connect(card, &TweakCard::restore_clicked, this, &TweaksPage::restore_one);
    connect(card, &TweakCard::info_clicked, this, &TweaksPage::show_info);
    connect(card, &TweakCard::mark_changed, this, &TweaksPage::set_mark);
    connect(card, &TweakCard::nothing_to_undo, this, &TweaksPage::nothing_to_undo);
    card->set_origin_check(applied_by_program_check(m_engine, m_shared.get(), id));
    card->set_namesakes(namesake_names(id));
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

bool TweaksPage::matches_search(const TweakMeta &meta) const
{
    return m_filter->matches_search(meta);
}

QStringList TweaksPage::namesake_names(const QString &id) const
{
    QStringList names;
    for (const QString &other : m_shared->sharing_with(id))
        if (const TweakPtr tweak = m_engine->get(other))
            names << tweak->meta.name;
    return names;
}

void TweaksPage::select_category(const QString &key)
{
    m_active_category = key;
    m_categories->set_active(key);
    m_header->title()->setText(key == TweakFilter::all() ? t("tw_title_all") : key);
    // Re-selecting what is shown (after a batch) only recounts: the grid stays.
    m_filter->set_search(m_header->search()->text());
    const QString search = m_filter->search();
    if (!m_laid_out || m_relist || key != m_laid_out_category || search != m_laid_out_search) {
        const bool changed = m_laid_out;
        m_relist = false;
        m_grid->show_list(m_filter->listed(m_tweaks, key));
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
    const int total = m_filter->count(m_tweaks, m_active_category);
    // Every listed tweak counts, its card made or not: the model knows its state.
    // A tweak that reads on only because another one holds its value is that
    // other tweak's: one tweak applied counts one.
    CardCounts counts;
    for (const TweakPtr &tweak : std::as_const(m_tweaks)) {
        const TweakMeta &meta = tweak->meta;
        if (!m_filter->is_listed(meta, m_active_category))
            continue;
        const TweakCard *card = m_grid->made_card(meta.id);
        const bool applied = card ? card->is_active() : m_states->status(meta.id) == TweakStatus::APPLIED;
        const bool asked = card ? card->is_selected() && !card->is_active() : m_selected.contains(meta.id);
        const bool on = asked || (applied && !held_by_another(m_engine, *m_shared, meta.id));
        counts.add(m_filter->is_preference(meta.id), on);
    }
    const QString where = m_active_category == TweakFilter::all() ? t("tw_in_all") : t("tw_in_category");
    m_header->subtitle()->setText(t("tw_subtitle", {{QStringLiteral("tweaks"), BatchReport::tweak_count(total)},
                                                    {QStringLiteral("where"), where},
                                                    {QStringLiteral("counts"), counts.text()}}));
    m_status_row->set_shown_text(t("tw_shown", {{QStringLiteral("tweaks"), BatchReport::tweak_count(total)}}));
    // Cards not made yet may still match: the note waits for the whole catalog.
    m_search_miss->show_for(total == 0 && !m_tweaks.isEmpty() ? m_filter->search() : QString());
}

void TweaksPage::update_category_counts()
{
    m_categories->update_counts([this](const QString &key) { return m_filter->count(m_tweaks, key); });
}

void TweaksPage::schedule_header_update()
{
    // Hundreds of state answers can arrive in a burst; count once per burst.
    if (m_header_update_pending)
        return;
    m_header_update_pending = true;
    QTimer::singleShot(0, this, &TweaksPage::update_header);
}

void TweaksPage::set_mark(const QString &id, bool on)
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
    m_status_row->show_selection(int(m_selected.size()));
}

bool TweaksPage::confirm(ChangeCheck &check, bool always_preview)
{
    if (check.has_conflicts()) {
        emit notify(t("tw_not_applied_conflict", {{QStringLiteral("conflicts"), check.conflicts.join(QStringLiteral("; "))}}),
                    QStringLiteral("error"));
        preview_plan(check.plan, t("tw_conflict_title"));
        return false;
    }
    if (check.ids.size() <= 1 && !always_preview)
        return true; // a switch: should it fail for want of rights, its toast offers the restart
    if (!check.needs_admin.isEmpty()) {
        QStringList others = check.ids;
        for (const QString &id : std::as_const(check.needs_admin))
            others.removeAll(id);
        switch (ask_admin(int(check.needs_admin.size()), int(check.ids.size()), int(others.size()))) {
        case AdminChoice::Restart:
            restart_as_admin();
            return false;
        case AdminChoice::WithoutAdmin:
            check = m_runner->check(others);
            if (check.ids.isEmpty() || check.has_conflicts())
                return false;
            break;
        case AdminChoice::Cancel:
            return false;
        }
    }
    if (!always_preview && !m_config->get_bool(setting_keys::ConfirmBeforeApply, true))
        return true;
    return preview_plan(check.plan, t("tw_confirm_title"));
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

void TweaksPage::show_presets()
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
        emit notify(t("tw_preset_busy"), QStringLiteral("warning"));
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
        emit notify(t("tw_preset_empty", {{QStringLiteral("name"), preset.name}}), QStringLiteral("warning"));
        return;
    }
    start_batch(ids, true, RunKind::Batch);
}

void TweaksPage::apply_one(const QString &id)
{
    run_apply({id}, RunKind::Switch);
}

void TweaksPage::apply_selected()
{
    if (m_selected.isEmpty()) {
        emit notify(t("tw_none_selected"), QStringLiteral("warning"));
        return;
    }
    run_apply(selected_ids());
}

void TweaksPage::apply_recommended()
{
    const QStringList ids = quick_optimize_ids(m_engine->get_all(), QuickOptimizeCount);
    if (ids.isEmpty()) {
        emit notify(t("tw_no_recommended"), QStringLiteral("warning"));
        return;
    }
    // The set is applied as it is: the selection stays what the user marked,
    // and every switch keeps showing its tweak's state.
    for (TweakCard *card : made_cards())
        card->sync_switch();
    run_apply(ids, RunKind::Quick);
}

void TweaksPage::clear_card_effects()
{
    for (TweakCard *card : made_cards()) {
        if (card->graphicsEffect())
            card->setGraphicsEffect(nullptr);
    }
}

void TweaksPage::run_apply(const QStringList &ids, RunKind kind)
{
    if (ids.isEmpty())
        return;
    if (m_runner->is_applying()) {
        emit notify(t("tw_apply_busy"), QStringLiteral("warning"));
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
    ChangeCheck check = m_runner->check(ids);
    if (!confirm(check, always_preview))
        return;
    clear_card_effects();
    m_needs_admin = check.needs_admin;
    m_runner->start(check, kind);
}

void TweaksPage::show_result(const ChangeResult &result)
{
    QStringList ids;
    QHash<QString, TweakStatus> known;
    for (const ChangeOutcome &outcome : result.outcomes) {
        ids << outcome.id;
        if (outcome.state_after)
            known.insert(outcome.id, *outcome.state_after);
    }

    // Each card of the batch shows what its tweak now reports, failed ones
    // included, and so does every card sharing a value with one of them. A
    // script's check read its state in the run: it is not started again.
    refresh_after_change(ids, known);

    // Each tweak's own result line, when the user asked for detailed output.
    if (m_config && m_config->get_bool(setting_keys::ShowDetailedOutput, true)) {
        QList<bool> succeeded;
        for (const ChangeOutcome &outcome : result.outcomes)
            succeeded << outcome.applied;
        m_batch_details->show_results(ids, BatchReport::lines_of(result), succeeded);
    } else {
        m_batch_details->clear();
    }

    // After the details, so that the window places the toasts below them.
    m_report->batch_ended(result, std::exchange(m_needs_admin, {}));
    select_category(m_active_category);
}

void TweaksPage::restore_one(const QString &id)
{
    const TweakPtr tweak = m_engine->get(id);
    if (!tweak) {
        emit notify(t("tw_unknown_tweak", {{QStringLiteral("id"), id}}), QStringLiteral("error"));
        return;
    }
    if (m_runner->is_applying()) {
        emit notify(t("tw_wait_apply", {{QStringLiteral("name"), tweak->meta.name}}), QStringLiteral("warning"));
        return;
    }
    m_runner->restore(tweak);
    if (TweakCard *card = m_grid->made_card(id))
        card->show_working(t("tw_state_restoring"));
}

void TweaksPage::refresh_after_change(const QStringList &ids, const QHash<QString, TweakStatus> &known)
{
    // Cards not made yet are rechecked in the model; they show its answer when made.
    refresh_changed_cards(*m_shared, ids, [this, &known](const QString &id) {
        const auto found = known.constFind(id);
        if (found == known.cend()) {
            refresh_card_state(id);
        } else if (TweakCard *card = m_grid->made_card(id)) {
            card->show_read_back(*found); // the grid records what the card shows
        } else {
            m_states->record(id, *found);
        }
    });
}

void TweaksPage::nothing_to_undo(const QString &id)
{
    const TweakPtr tweak = m_engine->get(id);
    const QString name = tweak ? tweak->meta.name : id;
    emit notify(t("tw_nothing_to_undo", {{QStringLiteral("name"), name}}), QStringLiteral("info"));
}

void TweaksPage::show_info(const QString &id)
{
    const TweakPtr tweak = m_engine->get(id);
    if (!tweak)
        return;
    inform_user(t("tw_info_title"),
            TweakInfoText::describe(tweak->meta, m_filter->is_preference(id), namesake_names(id))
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

AdminChoice TweaksPage::ask_admin(int need, int total, int others)
{
    return ask_admin_choice(this, need, total, others);
}

void TweaksPage::restart_as_admin()
{
    // After the toast or the question has gone; the new start opens this page.
    QTimer::singleShot(80, qApp, [] { admin::request_admin(resume_arguments::for_restart(QStringLiteral("tweaks")), true); });
}

bool TweaksPage::preview_plan(const ChangePlan &plan, const QString &title)
{
    PreviewDialog dialog(plan, title, PreviewDialog::Mode::Confirm, this);
    dialog.add_export(new PlanExportButton(plan, &dialog));
    connect(&dialog, &PreviewDialog::notify, this, &TweaksPage::notify);
    return dialog.exec() == QDialog::Accepted;
}

void TweaksPage::inform_user(const QString &title, const QString &rich_text)
{
    ThemedMessageBox::inform(this, title, rich_text, Qt::RichText);
}
