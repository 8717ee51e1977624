#pragma once

#include "core/engine/base_tweak.h"
#include "core/engine/quick_optimize.h"
#include "core/engine/tweak_result.h"
#include "core/plan/change_plan.h"
#include "core/presets/preset.h"
#include "core/tweaks/shared_values.h"
#include "core/journal/journal_types.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QThreadPool>
#include <QWidget>

#include <memory>

class ApplyWorker;
class PresetStore;
class ConfigManager;
class ModernButton;
class ProgressDialog;
class QCheckBox;
class QGridLayout;
class BatchDetails;
class QLabel;
class QLineEdit;
class SearchMissNote;
class QPushButton;
class QThread;
class TweakCard;
class TweakEngine;

/// The catalog by category: a side bar of categories, a two-column grid of
/// tweak cards, a search field and the "Apply selected" and "⚡ Quick Optimize"
/// buttons. Applies run as one batch at a time on a worker thread; restores
/// run in the background one after another. Outcomes leave through notify().
class TweaksPage : public QWidget
{
    Q_OBJECT

public:
    TweaksPage(TweakEngine *engine, ConfigManager *config, QWidget *parent = nullptr);
    ~TweaksPage() override;

    TweakEngine *engine;
    ConfigManager *config;
    QSet<QString> selected;
    QHash<QString, TweakCard *> cards;
    QList<TweakCard *> card_order; // engine order
    QMap<QString, QPushButton *> _cat_buttons;
    QString _active_category = QStringLiteral("All");
    QStringList _last_applied_ids;
    bool _apply_busy = false;
    QPointer<ProgressDialog> _progress_dialog;
    QPointer<QThread> _thread;
    QPointer<ApplyWorker> _worker;

    QLabel *title_lbl = nullptr;
    QLabel *subtitle_lbl = nullptr;
    QLabel *stats_lbl = nullptr;
    QCheckBox *hide_preferences_box = nullptr; // hides the preference-only tweaks
    BatchDetails *batch_details = nullptr; // each tweak's result after a batch
    SearchMissNote *search_miss = nullptr; // says when a search finds nothing
    QLineEdit *search_edit = nullptr;
    ModernButton *apply_selected_btn = nullptr;
    ModernButton *quick_btn = nullptr;
    ModernButton *presets_btn = nullptr;
    QWidget *list_widget = nullptr;
    QGridLayout *grid_layout = nullptr;
    QGridLayout *list_layout = nullptr; // the same grid

    /// A batch or a restore is under way.
    bool is_busy() const { return _apply_busy || m_restores_pending > 0; }
    int restores_pending() const { return m_restores_pending; }
    /// The cards shown now, in grid order.
    QList<TweakCard *> visible_cards() const;
    /// Whether a tweak passes the search field's text (always, when it is empty).
    bool matches_search(const TweakMeta &meta) const;
    /// The cards are made a few at a time after construction; true once all exist.
    bool is_populated() const { return m_populated; }
    /// Columns of the card grid now (as many as the width holds).
    int grid_columns() const { return m_columns; }

    static constexpr int QuickOptimizeCount = 18;
    static constexpr int PopulateBudgetMs = 8;

signals:
    void notify(const QString &message, const QString &level);
    /// Every card exists.
    void populated();

public slots:
    void _select_category(const QString &key);
    void _filter(const QString &category);
    void _on_select(const QString &id, bool on);
    void _apply_one(const QString &id);
    void _apply_selected();
    void _apply_recommended();
    /// Runs the batch; asked for while a restore runs, it waits for the
    /// restores and then runs; asked for during another apply, it is refused
    /// with a message.
    void _run_apply(const QStringList &ids, RunKind kind = RunKind::Batch);
    /// Every card reads its tweak's state again.
    void refresh_cards();
    void _on_progress_tick(const QString &message, int current, int total);
    void _force_close_progress();
    void _on_apply_failed(const QString &message);
    void _on_apply_finished(const QList<TweakResult> &results);
    void _restore_one(const QString &id);
    /// Checks again the cards of these tweaks and of every tweak sharing a value with them.
    void refresh_after_change(const QStringList &ids);
    void _show_info(const QString &id);
    void _show_presets();
    /// A loaded preset becomes the selection, and its plan is shown before it runs.
    void load_preset(const Preset &preset);

public:
    /// The administrator warning, then the plan of the batch to confirm; a
    /// single tweak is applied without either unless always_preview. A plan
    /// with a conflict is shown and refused.
    bool _confirm(const QStringList &ids, bool always_preview = false);
    /// The selection in engine order.
    QStringList selected_ids() const;
    PresetStore &presets();
    void _clear_card_effects();
    /// The rich text of the information dialog.
    QString info_text(const TweakMeta &meta) const;
    /// The tweak's own plan against this machine, as rich text for the information dialog.
    static QString plan_html(const TweakPlan &plan);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The message boxes, replaceable so the flows can be driven without a user.
    virtual void _warn(const QString &title, const QString &text);
    virtual bool _ask(const QString &title, const QString &text);
    virtual void _inform(const QString &title, const QString &rich_text);
    /// Shows the plan and answers whether the user chose to apply it.
    virtual bool _preview(const ChangePlan &plan, const QString &title);

private:
    void _populate();
    void populate_some();
    int count_matching(const QString &category) const;
    QWidget *build_header();
    QWidget *build_sidebar();
    bool in_category(const TweakMeta &meta, const QString &category) const;
    /// In the category, passing the search, and not hidden as a preference.
    bool is_listed(const TweakMeta &meta, const QString &category) const;
    void _nothing_to_undo(const QString &id);
    void update_header();
    void update_category_counts();
    void schedule_header_update();
    void update_buttons();
    void add_history(const QString &line);
    void start_batch(const QStringList &ids, bool always_preview, RunKind kind);
    void set_grid_columns(int columns);

    QList<TweakPtr> m_tweaks;    // engine order
    QStringList m_category_keys; // side bar order
    bool m_populated = false;
    QString m_laid_out_category; // what the grid shows now
    QString m_laid_out_search;
    qsizetype m_laid_out_count = -1;
    int m_restores_pending = 0;
    int m_columns = 2;
    QWidget *m_grid_viewport = nullptr;
    QStringList m_waiting_ids; // an apply asked for while restores ran
    RunKind m_waiting_kind = RunKind::Batch;
    bool m_header_update_pending = false;
    QThreadPool m_restore_pool; // one thread: restores run in the order asked
    std::unique_ptr<PresetStore> m_presets;
    std::unique_ptr<SharedValues> m_shared;
    QSet<QString> m_preference_ids;
};
