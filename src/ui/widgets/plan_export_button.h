#pragma once

#include "core/export/export_format.h"
#include "core/plan/change_plan.h"

#include <QPushButton>

#include <functional>

class QMenu;

/// "Export…" for a plan: a menu of the forms (.reg, undo .reg, PowerShell,
/// Ansible, answer file), a save dialog that opens in the user's Documents
/// folder, and a message that says what was written (only once the file has
/// been read back) and what the form leaves out. The message leaves through
/// finished(); no box is shown (PreviewDialog::add_export shows it).
class PlanExportButton : public QPushButton
{
    Q_OBJECT

public:
    /// Answers the file to write, or empty to cancel; the default asks with a save dialog.
    using FileChooser = std::function<QString(ExportFormat format, const QString &suggested_name)>;

    explicit PlanExportButton(const ChangePlan &plan, QWidget *parent = nullptr);

    QMenu *formats() const { return m_menu; }
    void set_file_chooser(FileChooser chooser) { m_chooser = std::move(chooser); }
    /// Exports in format: asks for the file, writes it, reports. True when written and read back.
    bool export_as(ExportFormat format);

    /// "tweaks.reg", "tweaks-undo.reg", "tweaks.ps1", "tweaks.yml".
    static QString suggested_name(ExportFormat format);
    /// The menu entry of a form.
    static QString format_label(ExportFormat format);

signals:
    /// After each attempt: the file (empty when cancelled), whether it was written, and the message shown.
    void finished(const QString &path, bool written, const QString &message);

private:
    QString choose_file(ExportFormat format) const;

    ChangePlan m_plan;
    QMenu *m_menu = nullptr;
    FileChooser m_chooser;
};
