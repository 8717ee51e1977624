#pragma once

#include "core/engine/base_tweak.h"
#include "core/engine/quick_optimize.h"
#include "core/engine/tweak_result.h"
#include "core/journal/journal_types.h"
#include "core/plan/change_plan.h"
#include "core/presets/preset.h"
#include "core/tweaks/shared_values.h"
#include "ui/pages/admin_choice.h"
#include "ui/pages/batch_runner.h"
#include "ui/pages/card_grid.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class BatchDetails;
class BatchReport;
class CategoryList;
class ConfigManager;
class PresetStore;
class ProgressDialog;
class SearchMissNote;
class TweakCard;
class TweakEngine;
class TweakFilter;
class TweakStateModel;
class TweaksHeader;
class TweaksStatusRow;

/// The catalog by category: a side bar of categories, a two-column grid of
/// tweak cards (CardGrid), a search field and the "Apply selected" and
/// "⚡ Quick Optimize" buttons. Changes run through a BatchRunner: one batch
/// at a time, restores one after another. Outcomes leave through notify().
class TweaksPage : public QWidget
{
    Q_OBJECT

public:
    TweaksPage(TweakEngine *engine, ConfigManager *config, QWidget *parent = nullptr);
    ~TweaksPage() override;

    TweakEngine *engine() const { return m_engine; }
    /// The tweaks whose switches are on, as the user set them.
    const QSet<QString> &selection() const { return m_selected; }
    /// The selection in engine order.
    QStringList selected_ids() const;
    /// The category the side bar shows now.
    const QString &active_category() const { return m_active_category; }
    TweaksHeader *header() const { return m_header; }
    CategoryList *categories() const { return m_categories; }

    /// A batch or a restore is under way.
    bool is_busy() const { return m_runner->is_busy(); }
    /// A batch is under way.
    bool is_applying() const { return m_runner->is_applying(); }
    int restores_pending() const { return m_runner->restores_pending(); }
    /// The tweaks of the last batch started, in its order.
    QStringList last_applied_ids() const { return m_runner->last_applied_ids(); }
    /// The running batch's progress dialog (null when none).
    ProgressDialog *progress_dialog() const { return m_runner->progress_dialog(); }
    BatchRunner *runner() const { return m_runner.get(); }

    CardGrid *grid() const { return m_grid; }
    /// A tweak's card if it is made, else nullptr.
    TweakCard *made_card(const QString &id) const { return m_grid->made_card(id); }
    /// Every card made so far, in engine order.
    const QList<TweakCard *> &made_cards() const { return m_grid->made_cards(); }
    /// The cards in the grid now, in grid order: a run of those the category
    /// and the search let through, around the view. More are made and placed
    /// as the grid scrolls; rows far above or below the view are let go.
    QList<TweakCard *> visible_cards() const { return m_grid->visible_cards(); }
    /// How many of the listed cards before the first of visible_cards() were
    /// let go; the grid's top margin keeps their room.
    int cards_above() const { return m_grid->cards_above(); }
    /// A tweak's card, made now when it was not yet (nullptr: no such tweak).
    Q_INVOKABLE TweakCard *card(const QString &id) { return m_grid->card(id); }
    /// The state of every tweak, whether or not its card exists.
    const TweakStateModel *states() const { return m_states; }
    /// Every tweak's state is known and no card is still checking.
    Q_INVOKABLE bool all_states_known() const;
    /// The cards of the grid's first screen exist and show their states.
    bool first_screen_ready() const { return m_grid->first_screen_ready(); }
    /// The cards a screen of the grid holds at most (from the smallest card height).
    int screen_capacity() const { return m_grid->screen_capacity(); }
    /// Whether a tweak passes the search field's text (always, when it is empty).
    bool matches_search(const TweakMeta &meta) const;
    /// The first screens of cards are made a few at a time after construction;
    /// true once they exist.
    bool is_populated() const { return m_grid->is_populated(); }
    /// Columns of the card grid now (as many as the width holds).
    int grid_columns() const { return m_grid->columns(); }
    /// Where toasts may lie without hiding a control, in this page's
    /// coordinates: right of the category list and below the header and the
    /// panels over the cards (their layout brought up to date first).
    QPoint toast_corner();

    static constexpr int QuickOptimizeCount = ::QuickOptimizeCount;

signals:
    void notify(const QString &message, const QString &level);
    /// A button for the message just sent through notify() ("Undo" after an apply).
    void notify_action(const QString &message, const QString &level, const QString &action_text,
                       const std::function<void()> &action);
    /// The first screens of cards exist.
    void populated();
    /// A card was made (the window mends its colours for the theme).
    void card_made(TweakCard *card);
    /// all_states_known() has just become true.
    void states_known();
    /// A batch ended; line is its summary ("Applied 3 tweaks, 1 failed").
    void batch_summary(const QString &line);

public slots:
    void select_category(const QString &key);
    void set_mark(const QString &id, bool on);
    /// Clears every selection mark.
    void clear_selection();
    void apply_one(const QString &id);
    void apply_selected();
    void apply_recommended();
    /// Runs the batch; asked for while a restore runs, it waits for the
    /// restores and then runs; asked for during another apply, it is refused
    /// with a message.
    void run_apply(const QStringList &ids, RunKind kind = RunKind::Batch);
    /// Every card reads its tweak's state again.
    void refresh_cards();
    /// Shows what a batch did: each tweak's line, the toasts, the history line.
    void show_result(const ChangeResult &result);
    void restore_one(const QString &id);
    /// Checks again the cards of these tweaks and of every tweak sharing a value with them;
    /// a state the run's own check already read back (known) is shown as it is.
    void refresh_after_change(const QStringList &ids, const QHash<QString, TweakStatus> &known = {});
    void show_info(const QString &id);
    void show_presets();
    /// A loaded preset becomes the selection, and its plan is shown before it runs.
    void load_preset(const Preset &preset);

public:
    PresetStore &presets();

protected:
    // The message boxes, replaceable so the flows can be driven without a user.
    /// Asked once before a batch some of whose tweaks need rights the program lacks.
    virtual AdminChoice ask_admin(int need, int total, int others);
    /// Quits and starts the program again as administrator, on this page.
    virtual void restart_as_admin();
    virtual void inform_user(const QString &title, const QString &rich_text);
    /// Shows the plan and answers whether the user chose to apply it.
    virtual bool preview_plan(const ChangePlan &plan, const QString &title);

private:
    void populate_grid();
    /// The names of the other tweaks that set one of the tweak's values.
    QStringList namesake_names(const QString &id) const;
    void wire_card(TweakCard *card);
    void nothing_to_undo(const QString &id);
    void update_header();
    void update_category_counts();
    void schedule_header_update();
    void update_buttons();
    /// Shows how many tweaks are marked, with the Clear button.
    void update_selection();
    void clear_card_effects();
    void start_batch(const QStringList &ids, bool always_preview, RunKind kind);
    /// The administrator question, then the plan of the batch to confirm; a
    /// single tweak is applied without either unless always_preview. A plan
    /// with a conflict is shown and refused. The check may become that of
    /// the tweaks that need no rights.
    bool confirm(ChangeCheck &check, bool always_preview);
    void on_state_changed();
    void refresh_card_state(const QString &id);

    TweakEngine *m_engine;
    ConfigManager *m_config;
    QSet<QString> m_selected;
    QString m_active_category = QStringLiteral("All");
    TweaksStatusRow *m_status_row = nullptr;
    BatchDetails *m_batch_details = nullptr; // the status row's: each tweak's result after a batch
    SearchMissNote *m_search_miss = nullptr;     // says when a search finds nothing
    TweaksHeader *m_header = nullptr;
    CategoryList *m_categories = nullptr;
    CardGrid *m_grid = nullptr;
    TweakStateModel *m_states = nullptr;
    std::unique_ptr<BatchRunner> m_runner;

    QList<TweakPtr> m_tweaks; // engine order
    QString m_laid_out_category; // what the grid shows now
    QString m_laid_out_search;
    bool m_laid_out = false;
    bool m_relist = false; // a filter changed: lay the grid out again
    bool m_states_reported = false;
    bool m_header_update_pending = false;
    std::unique_ptr<PresetStore> m_presets;
    std::unique_ptr<SharedValues> m_shared;
    std::unique_ptr<TweakFilter> m_filter;
    BatchReport *m_report = nullptr;
    QStringList m_needs_admin; // of the batch under way
};
