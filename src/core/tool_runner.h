#pragma once

#include "platform/process_runner.h"

#include <functional>

/// Starts a Windows command-line tool the way platform::run_tool does; callers
/// take one so that a substitute can stand in for the real tools.
using ToolRunner = std::function<platform::ProcessResult(const QString &tool, const QStringList &arguments,
                                                         int timeout_ms)>;
