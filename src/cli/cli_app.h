#pragma once

#include <QStringList>

/// The tool's start: picks the command from the arguments, parses its
/// options, runs it and answers the exit code.
class CliApp
{
public:
    static int run(int argc, char *argv[]);
    /// Runs with these arguments (the first is the program's name).
    static int run_arguments(const QStringList &arguments);

    static QString general_help();
};
