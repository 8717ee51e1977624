#pragma once

#include <QString>

class CliContext;
class QCommandLineParser;

/// One command of the tool ("list", "apply", …): its options, its help and
/// what it does. Every command lives in its own file and is listed once in
/// command_table.cpp.
class CliCommand
{
public:
    virtual ~CliCommand() = default;

    virtual QString name() const = 0;
    /// One line for the tool's help.
    virtual QString summary() const = 0;
    /// Adds the command's options and positional arguments (--help and --json exist already).
    virtual void describe(QCommandLineParser &parser) const = 0;
    /// Whether positional arguments are taken (others refuse them as a usage error).
    virtual bool takes_arguments() const { return true; }
    /// Runs the command; answers the exit code.
    virtual int run(CliContext &context, const QCommandLineParser &parser) const = 0;
};
