#pragma once

#include "core/export/export_result.h"
#include "core/export/export_selection.h"

class YamlNode;

/// The plan as an Ansible playbook for Windows hosts: one play that applies
/// (win_regedit, win_service, win_powershell), and one tagged "never, undo"
/// that puts back what the exporting machine held, run with --tags undo.
/// Every task is idempotent: run twice, the second run changes nothing.
class AnsibleExporter
{
public:
    explicit AnsibleExporter(const ChangePlan &plan) : m_selection(plan) {}
    ExportResult run() const;

    /// win_service's start_mode for "auto", "manual", "disabled", "delayed-auto".
    static QString start_mode(const QString &start_type);

private:
    void add_values(YamlNode &apply, YamlNode &undo, QStringList &omitted) const;
    void add_services(YamlNode &apply, YamlNode &undo, QStringList &omitted) const;
    void add_scripts(YamlNode &apply, YamlNode &undo) const;

    ExportSelection m_selection;
};
