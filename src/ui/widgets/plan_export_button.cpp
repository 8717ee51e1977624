#include "ui/widgets/plan_export_button.h"

#include "core/export/export_file.h"
#include "core/file_dialog_traces.h"
#include "core/i18n.h"

#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QStandardPaths>

namespace {

const ExportFormat AllFormats[] = {ExportFormat::Reg, ExportFormat::UndoReg, ExportFormat::PowerShell,
                                   ExportFormat::Ansible, ExportFormat::Unattend};

QString filterOf(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Reg:
    case ExportFormat::UndoReg: return QStringLiteral("Registry files (*.reg)");
    case ExportFormat::PowerShell: return QStringLiteral("PowerShell scripts (*.ps1)");
    case ExportFormat::Ansible: return QStringLiteral("Ansible playbooks (*.yml *.yaml)");
    case ExportFormat::Unattend: return QStringLiteral("Windows answer files (*.xml)");
    }
    return QString();
}

} // namespace

PlanExportButton::PlanExportButton(const ChangePlan &plan, QWidget *parent)
    : QPushButton(i18n::t(QStringLiteral("export_ellipsis")), parent), m_plan(plan)
{
    setObjectName(QStringLiteral("PlanExportButton"));
    setToolTip(i18n::t(QStringLiteral("export_tip")));
    setAccessibleName(text().remove(QChar(0x2026)).trimmed());
    setAutoDefault(false); // Enter in the preview applies or closes, it never opens this menu
    m_menu = new QMenu(this);
    for (const ExportFormat format : AllFormats) {
        QAction *action = m_menu->addAction(format_label(format));
        action->setData(export_format_name(format));
        connect(action, &QAction::triggered, this, [this, format] { export_as(format); });
    }
    setMenu(m_menu);
    // Exporting a plan with conflicts would depend on the order of the two tweaks.
    setEnabled(!m_plan.tweaks.isEmpty() && !m_plan.has_conflicts());
}

QString PlanExportButton::suggested_name(ExportFormat format)
{
    if (format == ExportFormat::UndoReg)
        return QStringLiteral("tweaks-undo.reg");
    if (format == ExportFormat::Unattend)
        return QStringLiteral("autounattend.xml"); // the name Setup looks for on the medium
    return QStringLiteral("tweaks.") + export_format_suffix(format);
}

QString PlanExportButton::format_label(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Reg: return i18n::t(QStringLiteral("dlg_fmt_reg"));
    case ExportFormat::UndoReg: return i18n::t(QStringLiteral("dlg_fmt_undo_reg"));
    case ExportFormat::PowerShell: return i18n::t(QStringLiteral("dlg_fmt_ps1"));
    case ExportFormat::Ansible: return i18n::t(QStringLiteral("dlg_fmt_ansible"));
    case ExportFormat::Unattend: return i18n::t(QStringLiteral("dlg_fmt_unattend"));
    }
    return QString();
}

QString PlanExportButton::choose_file(ExportFormat format) const
{
    if (m_chooser)
        return m_chooser(format, suggested_name(format));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const FileDialogTraces traces;
    return QFileDialog::getSaveFileName(parentWidget(), i18n::t(QStringLiteral("dlg_export_as")).arg(format_label(format)),
                                        folder + u'/' + suggested_name(format), filterOf(format));
}

bool PlanExportButton::export_as(ExportFormat format)
{
    const QString path = choose_file(format);
    if (path.isEmpty()) {
        emit finished(QString(), false, QString());
        return false;
    }
    const ExportResult result = export_plan(m_plan, format);
    QString error = result.error;
    if (result.ok())
        ExportFile::write(path, result.bytes, &error);
    // The result is told without a box in the way: the owner shows the message
    // (the preview's notice line and the window's toast).
    if (!error.isEmpty()) {
        const QString message = i18n::t(QStringLiteral("dlg_export_failed")).arg(error);
        emit finished(path, false, message);
        return false;
    }
    QString message = i18n::t(QStringLiteral("dlg_export_done")).arg(QDir::toNativeSeparators(path));
    if (!result.not_included.isEmpty())
        message += u' ' + i18n::t(QStringLiteral("dlg_export_left_out")).arg(result.not_included.join(QStringLiteral("; ")));
    emit finished(path, true, message);
    return true;
}
