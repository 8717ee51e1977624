#pragma once

#include <QSqlDatabase>

// The tables of the simulated system and the Windows 11 machine they start as.
namespace platform::sim::seed {

bool create_tables(QSqlDatabase &db);
/// Fills fresh tables once; later calls (and other processes) find them filled.
bool seed_machine(QSqlDatabase &db);

} // namespace platform::sim::seed
