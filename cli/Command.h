#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cli {

class ArgParser;

/// Wrong arguments: the tool prints the message and the command's usage, exit code 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The operation itself failed: message on stderr, exit code 1.
class OperationFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum ExitCode : int { kExitSuccess = 0, kExitFailed = 1, kExitUsage = 2 };

/// One "--name" option of a command. The parser, `--help`, the manual page and
/// the shell completion all read these entries, so none can miss an option.
struct Option {
    std::string_view name;     ///< without the leading "--"
    std::string_view argument; ///< the value's placeholder; empty for a flag. "a|b|c" lists the
                               ///< only values; "FILE" and "DIR" complete as files and folders.
    std::string_view help;     ///< one sentence
    bool required = false;
};

struct Command {
    std::string_view name;
    std::string_view summary;
    std::span<const Option> options;
    /// The positional arguments after the options ("FILE...", "ROOT"): FILE completes as
    /// files, DIR and ROOT as folders.
    std::string_view operands;
    /// Paragraphs after the options (blank-line separated): what the command
    /// does and the fields of every JSON line it prints.
    std::string_view description;
    /// For the manual page: a command line ("$ ...") and what it prints.
    std::string_view example;
    /// The parsed arguments after the command name. Returns the exit code; may
    /// throw UsageError (exit 2) or any std::exception (exit 1).
    int (*run)(const ArgParser &args);
};

/// Every subcommand, in the order `--help` lists them.
std::span<const Command> commands();

} // namespace cli
