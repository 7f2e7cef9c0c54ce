#pragma once

#include "Command.h"

#include <ostream>
#include <span>

namespace cli {

/// A bash completion script for tessmar-cli: the commands, each command's
/// options, the listed values of an option, and files or folders where an
/// option or the operands take them.
void writeBashCompletion(std::ostream &out, std::span<const Command> all);

} // namespace cli
