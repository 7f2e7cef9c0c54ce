#include "ArgParser.h"
#include "Command.h"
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
    if (parser.positional().empty())
        throw UsageError("expected at least one recording file");

    bool allDone = true;
    const std::vector<RecordingInfoPtr> recordings = recordingsOf(parser.positional(), allDone);
    const bool overwrite = parser.has("overwrite");
    const auto report = [&](const QString &source, const QString &problem) {
        std::cout.flush();
        std::cerr << "tessmar-cli: " << source.toStdString() << ": " << problem.toStdString() << '\n';
        allDone = false;
    };

    RecordingsCopy::Hooks hooks;
    QString current;
    hooks.askOverwrite = [&](const QString &destination) {
        if (overwrite)
            return RecordingsCopy::Answer::Yes;
        report(current, destination + QStringLiteral(" exists (--overwrite replaces it)"));
        return RecordingsCopy::Answer::No;
    };
    hooks.copied = [](const QString &source, const QString &destination) {
        JsonLine().add("source", source.toStdString()).add("path", destination.toStdString()).writeTo(std::cout);
    };
    hooks.failed = [&](const RecordingsCopy::Failure &failure) {
        report(failure.source, failure.reason);
        return true;
    };
    const CopySettings settings {QString::fromStdString(*folder), parser.has("timestamps"), parser.has("wav")};
    RecordingsCopy copy(settings, timestampAudio(parser), hooks);
    // One at a time, so that a question about an existing file names its source.
    for (const RecordingInfoPtr &recording : recordings) {
        current = recording->path;
        copy.run({recording});
    }
    return allDone ? kExitSuccess : kExitFailed;
}

} // namespace cli
