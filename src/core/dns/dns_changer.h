#pragma once

#include "core/tool_runner.h"

#include <QString>
#include <QStringList>

#include <optional>

/// Switching the DNS servers of the network adapters with netsh. Nothing here
/// keeps state or throws; every answer is an (ok, text) pair. Any thread.
/// An empty ToolRunner means platform::run_tool.
namespace dns {

struct Outcome
{
    bool ok = false;
    QString text;
    bool partial = false; // some adapters were set and read back, others were not
};

/// Runs program and arguments (no shell) for at most limit seconds. ok = exit
/// code 0; text = standard output followed by standard error, trimmed, or the
/// reason the program did not run to its end.
Outcome run_command(const QStringList &command, int limit = 25, const ToolRunner &run_tool = {});

/// Names of the connected adapters from a "netsh interface show interface"
/// table, exactly as they stand (spaces included). The columns are taken from
/// the header line above the dashes, so any display language reads; nothing
/// when no such header or a row outside its columns shows the layout was not
/// understood.
std::optional<QStringList> adapters_from_netsh_table(const QString &table);

/// The active adapters: netsh's table, else (when its columns cannot be read,
/// or it names no connected adapter) the adapters PowerShell reports as up.
/// Empty when netsh fails.
QStringList list_adapters(const ToolRunner &run_tool = {});

/// Applies the preset to adapter, or to every active adapter when adapter is
/// empty, then flushes the resolver cache. An adapter counts as set only when
/// its servers, read back from netsh, are the preset's (or DHCP's). ok when
/// every adapter was set; partial when some were and others were not.
Outcome apply_dns(const QString &preset_id, const QString &adapter = {}, const ToolRunner &run_tool = {});

} // namespace dns
