#pragma once

#include "tool_output.h"

#include <QStringList>

/// The service control tool: qc, config (start type), stop and start.
class ScTool
{
public:
    static ToolOutput run(const QStringList &arguments);
};
