#pragma once

#include "tool_output.h"

#include <QStringList>

/// The IP configuration tool: flushing the DNS resolver cache.
class IpconfigTool
{
public:
    static ToolOutput run(const QStringList &arguments);
};
