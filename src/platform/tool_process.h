#pragma once

#include <QString>

class QProcess;

// Backend hooks behind run_tool(); each backend implements them in its own file.
namespace platform::detail {

/// Sets what the backend adds to a tool's child process (no console window on
/// Windows; the simulated machine's environment elsewhere).
void prepare_tool_process(QProcess &process);

/// The time limit actually waited for, given the caller's limit.
int effective_time_limit_ms(int requested_ms);

} // namespace platform::detail
