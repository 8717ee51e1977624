#pragma once

#include "cli/cli_command.h"

#include <memory>
#include <vector>

/// Every command of the tool, in the order the help lists them.
const std::vector<std::unique_ptr<CliCommand>> &cli_commands();

/// The command of that name, or null.
const CliCommand *find_cli_command(const QString &name);
