#pragma once

#include "core/export/export_result.h"
#include "core/export/export_selection.h"

#include <QStringList>

/// The plan as a PowerShell script (UTF-8 with a byte-order mark, which
/// Windows PowerShell 5.1 needs for non-ASCII text): sets the values, start
/// types and scripts, reads each back, exits 1 when any did not stick, honours
/// -WhatIf, and puts the originals back with -Undo.
class PowerShellExporter
{
public:
    explicit PowerShellExporter(const ChangePlan &plan) : m_selection(plan) {}
    ExportResult run() const;

private:
    bool needs_administrator() const;
    void add_values(QStringList &apply, QStringList &undo, QStringList &omitted) const;
    void add_services(QStringList &apply, QStringList &undo, QStringList &omitted) const;
    void add_scripts(QStringList &apply, QStringList &undo, QStringList &omitted) const;

    ExportSelection m_selection;
};
