/*
 * Analyses the named recordings and prints one JSON line of findings per recording, in argument
 * order, and with --apply writes the findings into each file. AnalysisRun works on a worker thread
 * and hands each result to a callback. The callback puts the lines for that recording's index into
 * OrderedOutput. Meanwhile the main thread writes the lines out until the worker closes the
 * output. Per-recording problems go to stderr and turn the exit code into 1; interrupts are
 * watched only when applying.
 */
#include "AnalysisRun.h"
#include "ApplyFindings.h"
#include "ArgParser.h"
#include "Command.h"
#include "LocalPath.h"
#include "DetectorConfigFiles.h"
#include "InterruptWatch.h"
#include "JsonLine.h"
#include "OrderedOutput.h"
#include "RecordingJson.h"

#include <QCoreApplication>
#include <QFile>

#include <atomic>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <thread>

namespace cli {

namespace {

// A file named on the command line must be there: a typing error would
// otherwise read (or create) default settings without a word.
std::filesystem::path namedIniFile(const ArgParser &parser, const std::string &option,
                                   std::filesystem::path (*programFile)())
{
    // Without the option, the program's own file path is used with no existence check.
    const auto value = parser.value(option);
    if (!value)
        return programFile();
    std::error_code error;
    if (!std::filesystem::is_regular_file(*value, error))
        throw OperationFailed("--" + option + ": \"" + *value + "\" does not exist or is not a file");
    return *value;
}

std::string findingsLine(const std::string &path, const RecordingAnalysisResult &result)
{
    // newDirection holds an optional inside an optional, so an absent finding and an explicit "no
    // direction" both become nullopt here.
    const std::optional<direction_t> direction = result.newDirection.value_or(std::nullopt);
    JsonLine json;
    json.add("path", path)
        .add("direction", directionName(direction))
        .add("cidNumber", result.newCallerId.value_or(QString()).toStdString())
        .add("cidName", result.newCallerName.value_or(QString()).toStdString())
        .add("dtmf", result.newDtmf.value_or(QString()).toStdString());
    return json.str() + '\n';
}

std::string failureLine(const std::string &path, const std::string &message)
{
    return "tessmar-cli: " + path + ": " + message + '\n';
}

} // namespace

int runAnalyze(const ArgParser &parser)
{
    const auto &paths = parser.positional();
    if (paths.empty())
        throw UsageError("expected at least one recording file");
    const bool apply = parser.has("apply");

    // The program's own "CID.ini" and "DTMF.ini" live in its data folder.
    QCoreApplication::setApplicationName(QStringLiteral("tessmar"));
    // Both INI paths are resolved before any recording is touched, so a mistyped path stops the
    // run before anything is printed.
    const auto configuration = loadAnalysisConfiguration(namedIniFile(parser, "cid-ini", cidConfigFilePath),
                                                         namedIniFile(parser, "dtmf-ini", dtmfConfigFilePath));

    std::vector<RecordingInfoPtr> recordings;
    for (const auto &path : paths) {
        auto record = std::make_shared<RecordingInfo>();
        record->path = localpath::fromBytes(path);
        recordings.push_back(std::move(record));
    }

    // A signal ends an applying run between two writes, never inside one.
    std::optional<InterruptWatch> interrupt;
    if (apply)
        interrupt.emplace();
    // Without --apply there is no watch, and this is always false.
    const auto interrupted = [&interrupt] { return interrupt && interrupt->token().stop_requested(); };

    OrderedOutput output(paths.size());
    std::atomic<bool> allDone{true};
    AnalysisRun::Callbacks callbacks;
    callbacks.stopRequested = interrupted;
    // Every branch puts something for index i; an interrupted recording gets an empty pair, so it
    // prints nothing.
    callbacks.recordingProcessed = [&](std::size_t i, const RecordingAnalysisResult &found, const QString &problem) {
        const std::string &path = paths[i];
        if (!problem.isEmpty()) {
            allDone = false;
            output.put(i, {}, failureLine(path, problem.toStdString()));
            return;
        }
        if (apply) {
            // Checked again just before writing, so once a signal arrives no further file is
            // changed.
            if (interrupted()) {
                output.put(i, {}, {});
                return;
            }
            // Only the copy passed to applyFindings gets setAllMarks(true); the printed line is
            // built from the unchanged found.
            RecordingAnalysisResult changes = found;
            changes.setAllMarks(true);
            try {
                applyFindings(path, changes, false);
            } catch (const std::exception &e) {
                allDone = false;
                output.put(i, {}, failureLine(path, std::string("can't apply changes: ") + e.what()));
                return;
            }
        }
        output.put(i, findingsLine(path, found), {});
    };

    AnalysisRun run(configuration, std::move(recordings));
    std::exception_ptr failure;
    {
        // The worker closes the output even after an exception, so writeAll on this thread can
        // return. The jthread joins at the closing brace, before failure is read.
        std::jthread worker([&] {
            try {
                run.run(callbacks);
            } catch (...) {
                failure = std::current_exception(); // e.g. no thread could be started
            }
            output.close();
        });
        output.writeAll(std::cout, std::cerr);
    }
    // A failure of the run itself takes precedence over the per-recording results.
    if (failure)
        std::rethrow_exception(failure);
    // Tested after the join: an interrupted apply run exits with 1 even if every recording that
    // was handled succeeded.
    if (interrupted())
        throw OperationFailed("interrupted; the recordings not listed were left unchanged");
    return allDone ? kExitSuccess : kExitFailed;
}

} // namespace cli
