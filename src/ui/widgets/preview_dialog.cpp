#include "ui/widgets/preview_dialog.h"

#include "core/i18n.h"
#include "core/plan/change_planner.h"
#include "core/plan/plan_text.h"
#include "ui/widgets/plan_export_button.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QTreeWidgetItem *add_row(QTreeWidgetItem *parent, const QString &what, const QString &now, const QString &then)
{
    auto *item = new QTreeWidgetItem(parent, {what, now, then});
    item->setToolTip(0, what);
    return item;
}

} // namespace

QString PreviewDialog::heading_text(const TweakPlan &tweak)
{
    // Which values change, by their names (the paths are in the rows below).
    constexpr int Named = 3;
    QStringList which;
    int changing = 0;
    for (const PlannedValue &value : tweak.values) {
        if (!value.changes())
            continue;
        if (++changing <= Named)
            which << (value.name.isEmpty() ? QStringLiteral("(Default)") : value.name);
    }
    if (changing > Named)
        which << i18n::t(QStringLiteral("dlg_prev_more")).arg(changing - Named);
    QString text = changing > 0 ? i18n::t(QStringLiteral("dlg_prev_heading"))
                                      .arg(tweak.name)
                                      .arg(changing)
                                      .arg(tweak.values.size())
                                      .arg(which.join(QStringLiteral(", ")))
                                : i18n::t(QStringLiteral("dlg_prev_heading_none")).arg(tweak.name).arg(tweak.values.size());
    if (tweak.values.isEmpty())
        text = i18n::t(QStringLiteral("dlg_prev_heading_steps")).arg(tweak.name).arg(tweak.change_count());
    if (tweak.preference_only)
        text += i18n::t(QStringLiteral("dlg_prev_preference"));
    else if (!tweak.evidence_grade.isEmpty())
        text += QStringLiteral(" \u00B7 ") + i18n::t(QStringLiteral("evidence_") + tweak.evidence_grade);
    return text;
}

PreviewDialog::PreviewDialog(const ChangePlan &plan, const QString &title, Mode mode, QWidget *parent)
    : QDialog(parent), m_plan(plan)
{
    setObjectName(QStringLiteral("PreviewDialog"));
    setWindowTitle(title);
    setMinimumSize(760, 460);
    auto *layout = new QVBoxLayout(this);

    bool admin = false, restart = false;
    for (const TweakPlan &tweak : m_plan.tweaks) {
        admin = admin || tweak.requires_admin;
        restart = restart || tweak.restart_required;
    }
    QString summary = i18n::t(QStringLiteral("dlg_prev_summary")).arg(m_plan.tweaks.size()).arg(m_plan.change_count());
    if (mode == Mode::Confirm)
        summary += i18n::t(QStringLiteral("prev_backup"));
    if (admin)
        summary += i18n::t(QStringLiteral("prev_admin"));
    if (restart)
        summary += i18n::t(QStringLiteral("prev_restart"));
    m_summary = new QLabel(summary, this);
    m_summary->setObjectName(QStringLiteral("PreviewSummary"));
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);

    m_conflicts = new QLabel(this);
    m_conflicts->setObjectName(QStringLiteral("PreviewConflicts"));
    m_conflicts->setWordWrap(true);
    m_conflicts->setStyleSheet(QStringLiteral("color: #F87171; font-weight: 600;"));
    const QStringList conflicts = ChangePlanner::conflict_messages(m_plan);
    m_conflicts->setText(i18n::t(QStringLiteral("dlg_prev_conflict")).arg(conflicts.join(QStringLiteral("; "))));
    m_conflicts->setVisible(!conflicts.isEmpty());
    layout->addWidget(m_conflicts);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("PreviewTree"));
    m_tree->setHeaderLabels({i18n::t(QStringLiteral("col_change")), i18n::t(QStringLiteral("col_now")), i18n::t(QStringLiteral("col_then"))});
    m_tree->setAccessibleName(windowTitle());
    // A long key keeps its start (the hive) and its end (the value's name);
    // the whole of it is in the row's tooltip. Every column can be resized.
    m_tree->setTextElideMode(Qt::ElideMiddle);
    m_tree->header()->setSectionResizeMode(QHeaderView::Interactive);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setMinimumSectionSize(NowThenMinimum / 2);
    layout->addWidget(m_tree, 1);
    fill_tree();
    size_columns();

    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("PreviewNotice"));
    m_notice->setWordWrap(true);
    m_notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_notice->hide();
    layout->addWidget(m_notice);

    auto *row = new QHBoxLayout;
    m_extra = new QHBoxLayout;
    row->addLayout(m_extra);
    row->addStretch(1);
    auto *buttons = new QDialogButtonBox(this);
    if (mode == Mode::Confirm) {
        m_apply = buttons->addButton(i18n::t(QStringLiteral("apply")), QDialogButtonBox::AcceptRole);
        m_apply->setObjectName(QStringLiteral("PreviewApply"));
        m_apply->setProperty("primary", true);
        m_apply->style()->unpolish(m_apply); // it may have been styled before it had the mark
        m_apply->style()->polish(m_apply);
        m_apply->setEnabled(!m_plan.has_conflicts() && !m_plan.tweaks.isEmpty());
        buttons->addButton(QDialogButtonBox::Cancel);
    } else {
        buttons->addButton(QDialogButtonBox::Close);
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    row->addWidget(buttons);
    layout->addLayout(row);
}

void PreviewDialog::fill_tree()
{
    for (const TweakPlan &tweak : m_plan.tweaks) {
        auto *group = new QTreeWidgetItem(m_tree, {heading_text(tweak)});
        group->setData(0, Qt::UserRole, tweak.tweak_id);
        group->setFirstColumnSpanned(true);
        group->setToolTip(0, group->text(0));
        const QString unchanged = i18n::t(QStringLiteral("dlg_prev_unchanged"));
        for (const PlannedValue &value : tweak.values) {
            QTreeWidgetItem *item = add_row(group, value.key_text(), plan_data_text(value.now),
                                            value.changes() ? plan_data_text(value.then) : unchanged);
            if (value.original_from_journal)
                item->setToolTip(1, i18n::t(QStringLiteral("dlg_prev_original")).arg(plan_data_text(value.original)));
        }
        for (const PlannedService &service : tweak.services)
            add_row(group, i18n::t(QStringLiteral("dlg_prev_service")).arg(service.service),
                    service.start_type_now.isEmpty() ? i18n::t(QStringLiteral("dlg_prev_unknown")) : service.start_type_now,
                    service.changes() ? service.start_type_then : unchanged);
        for (const PlannedScript &script : tweak.scripts) {
            QTreeWidgetItem *item = add_row(group, i18n::t(QStringLiteral("dlg_prev_script")), QString(),
                                            i18n::t(QStringLiteral("dlg_prev_runs")));
            item->setToolTip(0, script.apply_script.trimmed());
            new QTreeWidgetItem(item, {script.apply_script.trimmed()});
        }
        group->setExpanded(true); // what will change is read without opening each tweak
    }
}

void PreviewDialog::size_columns()
{
    // Now and Then get what their data needs, at least a readable width and at
    // most a third of the dialog each; the key takes the rest (and gives way
    // when the user widens them).
    const int cap = std::max(NowThenMinimum, width() / 3);
    for (int column = 1; column <= 2; ++column)
    {
        m_tree->resizeColumnToContents(column);
        m_tree->setColumnWidth(column, std::clamp(m_tree->columnWidth(column) + 16, NowThenMinimum, cap));
    }
}

void PreviewDialog::add_export(PlanExportButton *button)
{
    m_extra->addWidget(button);
    connect(button, &PlanExportButton::finished, this, [this](const QString &path, bool written, const QString &message) {
        if (path.isEmpty())
            return; // cancelled
        show_notice(message, !written);
        emit notify(message, written ? QStringLiteral("success") : QStringLiteral("error"));
    });
}

void PreviewDialog::show_notice(const QString &text, bool failure)
{
    m_notice->setText(text);
    m_notice->setProperty("failure", failure);
    m_notice->setStyleSheet(failure ? QStringLiteral("color: #F87171;") : QString());
    m_notice->setAccessibleName(text);
    m_notice->show();
}

void PreviewDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    size_columns(); // the real width is known now
}
