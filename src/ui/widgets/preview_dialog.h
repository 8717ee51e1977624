#pragma once

#include "core/plan/change_plan.h"

#include <QDialog>

class PlanExportButton;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTreeWidget;

/// The plan of a batch before it runs: one group per tweak with the count of
/// values that will change, each value's data now and then (or "unchanged"),
/// service start types and scripts, and the conflicts above them. With a
/// conflict the apply button stays disabled. In details mode (one tweak's own
/// plan) there is only a close button.
class PreviewDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Confirm, Details };

    PreviewDialog(const ChangePlan &plan, const QString &title, Mode mode = Mode::Confirm, QWidget *parent = nullptr);

    const ChangePlan &plan() const { return m_plan; }
    QTreeWidget *tree() const { return m_tree; }
    QLabel *summary() const { return m_summary; }
    QLabel *conflicts() const { return m_conflicts; }
    QPushButton *apply_button() const { return m_apply; }
    /// Where other features put their own buttons (an export, …), left of the dialog's own.
    QHBoxLayout *extra_actions() const { return m_extra; }

    /// Puts an export beside the buttons; what it wrote (or why not) shows in
    /// the dialog's notice line and leaves through notify(), never as a box.
    void add_export(PlanExportButton *button);
    /// The line under the plan that says what just happened (an export).
    QLabel *notice() const { return m_notice; }
    void show_notice(const QString &text, bool failure);

    /// The group heading of a tweak: "Name — 2 of 4 values will change: One, Two".
    static QString heading_text(const TweakPlan &tweak);
    /// The narrowest the Now and Then columns start.
    static constexpr int NowThenMinimum = 140;

signals:
    /// A result for the window's toasts (level "success", "error").
    void notify(const QString &message, const QString &level);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fill_tree();
    void size_columns();

    ChangePlan m_plan;
    QTreeWidget *m_tree = nullptr;
    QLabel *m_summary = nullptr;
    QLabel *m_conflicts = nullptr;
    QPushButton *m_apply = nullptr;
    QHBoxLayout *m_extra = nullptr;
    QLabel *m_notice = nullptr;
};
