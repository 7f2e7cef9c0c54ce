#pragma once

#include "Command.h"

#include <ostream>
#include <span>
#include <string_view>

namespace cli {

/// The manual page tessmar-cli(1) in man(7) markup: every command with its
/// options, output fields and an example, then exit status, files and environment.
void writeManPage(std::ostream &out, std::span<const Command> all, std::string_view version);

} // namespace cli
