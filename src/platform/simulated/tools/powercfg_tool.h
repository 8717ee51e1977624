#pragma once

#include "tool_output.h"

#include <QStringList>

/// The power configuration tool: /list, /getactivescheme, /setactive and
/// /duplicatescheme on the simulated machine's power schemes, with Windows'
/// texts and exit codes. A scheme that is not listed cannot be activated; a
/// duplicate without a destination identifier gets a new one, as on Windows.
class PowercfgTool
{
public:
    static ToolOutput run(const QStringList &arguments);
};
