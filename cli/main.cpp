#include "CatalogMetaTypes.h"
#include "RecordingAnalysisResult.h"
#include "Command.h"
#include "FailureText.h"

#include <QLoggingCategory>

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

void printHelp(std::ostream &out)
{
    out << "Usage: tessmar-cli COMMAND [OPTIONS] [ARGS...]\n"
           "       tessmar-cli COMMAND --help\n\n"
           "Work with call-logger recordings from the command line.\n\n"
           "Commands:\n";
    for (const auto &command : cli::commands()) {
        std::string name(command.name);
        name.resize(std::max<std::size_t>(name.size(), 10), ' ');
        out << "  " << name << "  " << command.summary << '\n';
    }
    out << "\nExit codes: 0 success, 1 operation failed, 2 bad usage.\n";
}

void printUsage(std::ostream &out, const cli::Command &command)
{
    out << "Usage: tessmar-cli " << command.name << ' ' << command.usage << '\n';
}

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
    std::ios::sync_with_stdio(false);
    // The libraries' debug lines are for the program's log; a scripting tool
    // keeps stderr for its own messages.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    // Scans hand records between threads through queued signals.
    registerTessmarMetaTypes(registerRecordingAnalysisResult);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        printHelp(std::cerr);
        return cli::kExitUsage;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        printHelp(std::cout);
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
        if (!rest.empty() && (rest[0] == "--help" || rest[0] == "-h")) {
            printUsage(std::cout, command);
            return cli::kExitSuccess;
        }
        try {
            int rc = command.run(rest);
            std::cout.flush();
            return rc;
        } catch (const cli::UsageError &e) {
            std::cout.flush();
            std::cerr << "tessmar-cli " << command.name << ": " << e.what() << '\n';
            printUsage(std::cerr, command);
            return cli::kExitUsage;
        } catch (const std::exception &e) {
            std::cout.flush();
            printException(e);
            return cli::kExitFailed;
        }
    }
    std::cerr << "tessmar-cli: unknown command \"" << args[0] << "\"\n\n";
    printHelp(std::cerr);
    return cli::kExitUsage;
}
