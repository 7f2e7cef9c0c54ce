/*
 * Copies recordings into a folder one at a time through RecordingsCopy. It prints a JSON line for
 * each copy written and a stderr line for each one refused or failed. The hooks connect the copier
 * to the command line: --overwrite answers the overwrite question, and a refusal counts as a
 * failure for the exit code. An interrupt ends the loop with an error naming the discarded partial
 * copy, if there is one.
 */
#include "ArgParser.h"
#include "Command.h"
#include "InterruptWatch.h"
#include "LocalPath.h"
#include "JsonLine.h"
#include "OperationInputs.h"
#include "RecordingsCopy.h"

#include <iostream>

namespace cli {

int runCopy(const ArgParser &parser)
{
    const auto folder = parser.value("to");
    if (!folder)
        throw UsageError("--to DIR is required");
    if (folder->empty())
        throw UsageError("--to needs a folder; an empty one would copy into the working directory");
    if (parser.positional().empty())
        throw UsageError("expected at least one recording file");

    bool allDone = true;
    // recordingsOf may clear allDone; the loop still copies whatever recordings it returns.
    const std::vector<RecordingInfoPtr> recordings = recordingsOf(parser.positional(), allDone);
    const bool overwrite = parser.has("overwrite");
    const auto report = [&](const QString &source, const QString &problem) {
        // Flushing stdout first keeps JSON lines already printed ahead of the message when both
        // streams share a terminal.
        std::cout.flush();
        std::cerr << "tessmar-cli: " << localpath::toBytes(source) << ": " << problem.toStdString() << '\n';
        allDone = false;
    };

    RecordingsCopy::Hooks hooks;
    // Set before each run, so that askOverwrite, which receives only the destination, can name the
    // source.
    QString current;
    hooks.askOverwrite = [&](const QString &destination) {
        if (overwrite)
            return RecordingsCopy::Answer::Yes;
        report(current, destination + QStringLiteral(" exists (--overwrite replaces it)"));
        return RecordingsCopy::Answer::No;
    };
    hooks.copied = [](const QString &source, const QString &destination) {
        JsonLine().add("source", localpath::toBytes(source)).add("path", localpath::toBytes(destination)).writeTo(std::cout);
    };
    hooks.failed = [&](const RecordingsCopy::Failure &failure) {
        report(failure.source, failure.reason);
        return true;
    };
    const CopySettings settings {localpath::fromBytes(*folder), parser.has("timestamps"), parser.has("wav")};
    InterruptWatch interrupt;
    RecordingsCopy copy(settings, timestampAudio(parser), hooks, interrupt.token());
    // One at a time, so that a question about an existing file names its source.
    for (const RecordingInfoPtr &recording : recordings) {
        current = recording->path;
        // Any ending other than Interrupted moves on to the next recording.
        if (copy.run({recording}) != RecordingsCopy::Ending::Interrupted)
            continue;
        const QString unfinished = copy.interruptedDestination();
        throw OperationFailed(unfinished.isEmpty()
                ? std::string("interrupted; the copies listed were written")
                : "interrupted; the copies listed were written, the copy being written to "
                    + unfinished.toStdString() + " was discarded");
    }
    return allDone ? kExitSuccess : kExitFailed;
}

} // namespace cli
