#pragma once

#include "Command.h"

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

/// "tessmar-cli copy --to DIR [OPTIONS] FILE...": required options by name,
/// the optional ones as [OPTIONS].
std::string usageLine(const Command &command);

/// "--mode xml|file", "--wav".
std::string optionSynopsis(const Option &option);

/// The paragraphs of a description, split at blank lines.
std::vector<std::string_view> paragraphs(std::string_view text);

/// `tessmar-cli --help`: every command with its summary.
void writeOverview(std::ostream &out, std::span<const Command> all);

/// `tessmar-cli COMMAND --help`: usage, summary, every option with its help, description.
void writeCommandHelp(std::ostream &out, const Command &command);

} // namespace cli
