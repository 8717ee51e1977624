#pragma once

#include "core/journal/journal_types.h"

#include <QThreadPool>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TweakEngine;

/// Every run of the change journal (time, kind, tweaks, outcome, and each
/// value's data before and after) with "Undo this run", and the tweaks that
/// no longer hold on the machine (drift) with "Re-apply" and "Forget". Undo,
/// re-apply and the drift check run off the interface thread.
class HistoryPage : public QWidget
{
    Q_OBJECT

public:
    /// What the user chose in the undo dialog.
    enum class UndoChoice { Cancel, Undo, UndoAll };
    /// (title, text, whether values were changed by others) -> choice; the
    /// default asks with a message box.
    using UndoQuestion = std::function<UndoChoice(const QString &title, const QString &text, bool changed_by_others)>;

    explicit HistoryPage(TweakEngine *engine, QWidget *parent = nullptr);
    ~HistoryPage() override;

    void set_undo_question(UndoQuestion question) { m_question = std::move(question); }

    /// Reads the runs again.
    void refresh();
    /// Compares the applied tweaks with the machine (off the interface thread).
    void check_drift();
    /// Asks, then undoes the run.
    void undo_run(qint64 run_id);
    void reapply_selected();
    void forget_selected();

    QTreeWidget *runs_view() const { return m_runs; }
    QPushButton *undo_button() const { return m_undo_button; }
    QTreeWidget *drift_view() const { return m_drift; }
    bool is_working() const { return m_working > 0; }
    const QList<DriftItem> &drift() const { return m_drift_items; }
    /// The run of the row chosen in the list (or of its detail rows), 0 when none.
    qint64 chosen_run() const;
    /// A run's kind as the list names it ("Selection", "Quick Optimize", …).
    static QString kind_text(RunKind kind);

signals:
    void notify(const QString &message, const QString &level);
    /// The machine was changed from here (undo, re-apply): the cards should look again.
    void machine_changed();
    void drift_checked(int count);

private:
    void _show_details(QTreeWidgetItem *item);
    void _undo_current();
    QStringList _selected_drift() const;
    void _set_working(int delta);
    void update_undo_button();
    QString tweak_name(const QString &id) const;

    TweakEngine *m_engine;
    UndoQuestion m_question;
    QTreeWidget *m_runs = nullptr;
    QTreeWidget *m_drift = nullptr;
    QLabel *m_drift_label = nullptr;
    QLabel *m_journal_label = nullptr;
    QPushButton *m_undo_button = nullptr;
    QPushButton *m_reapply_button = nullptr;
    QPushButton *m_forget_button = nullptr;
    QPushButton *m_check_button = nullptr;
    QList<DriftItem> m_drift_items;
    QThreadPool m_pool;
    int m_working = 0;
};
