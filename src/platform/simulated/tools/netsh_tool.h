#pragma once

#include "tool_output.h"

#include <QStringList>

/// The network shell: the interface table and the DNS server settings of an adapter.
class NetshTool
{
public:
    static ToolOutput run(const QStringList &arguments);
};
