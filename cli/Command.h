#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cli {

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

struct Command {
    std::string_view name;
    std::string_view summary;
    std::string_view usage;
    /// Arguments after the command name. Returns the exit code; may throw
    /// UsageError (exit 2) or any std::exception (exit 1).
    int (*run)(std::span<const std::string> args);
};

/// Every subcommand, in the order `--help` lists them.
std::span<const Command> commands();

} // namespace cli
