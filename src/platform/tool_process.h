#pragma once

#include <QByteArray>
#include <QString>

class QProcess;

// Backend hooks behind run_tool(); each backend implements them in its own file.
namespace platform::detail {

/// Sets what the backend adds to a tool's child process (no console window on
/// Windows; the simulated machine's environment elsewhere), and a priority
/// below the program's when below_normal.
void prepare_tool_process(QProcess &process, bool below_normal);

/// The time limit actually waited for, given the caller's limit.
int effective_time_limit_ms(int requested_ms);

/// A tool's output bytes as text, in the encoding the platform's tools write
/// (the OEM code page on Windows, UTF-8 elsewhere).
QString decode_tool_output(const QByteArray &bytes);

} // namespace platform::detail
