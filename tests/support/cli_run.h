#pragma once

// Runs the real toviks-cli of a test's program root against its simulated machine.

#include "platform/simulated/simulated_machine.h"
#include "support/test_root.h"

#include <QProcess>
#include <QSqlQuery>
#include <QStringList>

struct CliRun
{
    int exit_code = -1; // -1: it crashed or did not finish
    QByteArray out;
    QByteArray err;
};

/// Runs root's copy of the tool ("toviks-cli" in the root); standard input is no terminal.
inline CliRun run_cli(const TestRoot &root, const QStringList &args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TOVIK_SIM_DIR", root.sim_dir());
    env.remove("TOVIK_SIM_ELEVATED");
    process.setProcessEnvironment(env);
    process.start(root.file(QStringLiteral("toviks-cli")), args);
    process.closeWriteChannel();
    CliRun result;
    if (!process.waitForFinished(120000))
        return result;
    result.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

/// Every value of the simulated registry, to show that nothing changed.
inline QStringList simulated_registry_rows()
{
    QStringList rows;
    QSqlQuery q(platform::sim::SimulatedMachine::database());
    q.exec(QStringLiteral("SELECT hive, key_fold, name_fold, type, data FROM registry_values ORDER BY 1, 2, 3"));
    while (q.next())
        rows << QStringLiteral("%1\\%2\\%3=%4:%5").arg(q.value(0).toString(), q.value(1).toString(),
                                                       q.value(2).toString(), q.value(3).toString(),
                                                       q.value(4).toString());
    return rows;
}
