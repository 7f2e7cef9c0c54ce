/*
 * Entry point of the command-line tool. It handles no arguments, help and version itself.
 * Otherwise it finds the command named by the first argument, parses the remaining arguments
 * against that command's options and runs it. Usage errors and other exceptions become messages on
 * stderr with distinct exit codes, and standard output is flushed before each message so the
 * message does not come ahead of the command's output.
 */
#include "CatalogMetaTypes.h"
#include "RecordingAnalysisResult.h"
#include "ArgParser.h"
#include "Command.h"
#include "FailureText.h"
#include "HelpText.h"

#include <QLoggingCategory>

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Prints the exception, then each exception nested inside it on its own "caused by" line; a nested
// exception not derived from std::exception ends the chain without a line.
void printException(const std::exception &e, int depth = 0)
{
    std::cerr << (depth == 0 ? "tessmar-cli: " : "  caused by: ") << failureText(e).toStdString() << '\n';
    try {
        std::rethrow_if_nested(e);
    } catch (const std::exception &nested) {
        printException(nested, depth + 1);
    } catch (...) {
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // With C stdio unsynced, std::cout buffers on its own, which is why it is flushed before every
    // stderr message below.
    std::ios::sync_with_stdio(false);
    // The libraries' debug lines are for the program's log; a scripting tool
    // keeps stderr for its own messages.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    // Scans hand records between threads through queued signals.
    registerTessmarMetaTypes(registerRecordingAnalysisResult);
    std::vector<std::string> args(argv + 1, argv + argc);
    // No arguments at all is a usage error: the overview goes to stderr with the usage code, while
    // an explicit help request prints to stdout and succeeds.
    if (args.empty()) {
        cli::writeOverview(std::cerr, cli::commands());
        return cli::kExitUsage;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        cli::writeOverview(std::cout, cli::commands());
        return cli::kExitSuccess;
    }
    if (args[0] == "--version") {
        std::cout << "tessmar-cli " << TESSMAR_VERSION << '\n';
        return cli::kExitSuccess;
    }

    for (const auto &command : cli::commands()) {
        if (command.name != args[0])
            continue;
        std::span<const std::string> rest(args.begin() + 1, args.end());
        // Help is recognized here only as the first argument after the command name; anywhere else
        // it is left to the parser.
        if (!rest.empty() && (rest[0] == "--help" || rest[0] == "-h")) {
            cli::writeCommandHelp(std::cout, command);
            return cli::kExitSuccess;
        }
        try {
            cli::ArgParser parser(command.options);
            parser.parse(rest);
            int rc = command.run(parser);
            std::cout.flush();
            return rc;
        } catch (const cli::UsageError &e) {
            std::cout.flush();
            std::cerr << "tessmar-cli " << command.name << ": " << e.what() << '\n';
            std::cerr << "Usage: " << cli::usageLine(command) << "\n"
                      << "Try \"tessmar-cli " << command.name << " --help\" for its options.\n";
            return cli::kExitUsage;
        } catch (const std::exception &e) {
            std::cout.flush();
            printException(e);
            return cli::kExitFailed;
        }
    }
    // Reached only when no command's name equals args[0].
    std::cerr << "tessmar-cli: unknown command \"" << args[0] << "\"\n\n";
    cli::writeOverview(std::cerr, cli::commands());
    return cli::kExitUsage;
}
