#pragma once

#include <QStringList>

/// Everything a tweak can change on the simulated machine, one line per row:
/// every registry value with its type and data, the services, the power
/// schemes, the scheduled tasks and the free-form state (tool call records and
/// restore points left out). Two equal snapshots mean the same machine.
QStringList machine_snapshot();
