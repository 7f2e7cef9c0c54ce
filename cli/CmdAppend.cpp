/*
 * Joins several recordings into one output file through runAggregation. It prints one JSON line
 * with the absolute output path, the sources as listed in the aggregation's entries, and the last
 * message it reported. Every input must be readable. The output may not be one of the inputs, nor
 * an existing file unless --overwrite is given. All of these checks come before anything is
 * written.
 */
#include "AppendOutput.h"
#include "ArgParser.h"
#include "Command.h"
#include "LocalPath.h"
#include "InterruptWatch.h"
#include "JsonLine.h"
#include "OperationInputs.h"
#include "RecordingsAppend.h"

#include <filesystem>
#include <iostream>

namespace cli {

namespace {

/// The position of `word` among `words` (0, 1, 2); UsageError otherwise.
int choice(const ArgParser &parser, const std::string &option, const std::vector<std::string> &words)
{
    const auto value = parser.value(option);
    // An absent option gives 0, the first word.
    if (!value)
        return 0;
    for (std::size_t i = 0; i < words.size(); ++i)
        if (*value == words[i])
            return int(i);
    // The message names exactly three words, and both callers pass three.
    throw UsageError("--" + option + " takes " + words[0] + ", " + words[1] + " or " + words[2]);
}

} // namespace

int runAppend(const ArgParser &parser)
{
    const auto out = parser.value("out");
    if (!out)
        throw UsageError("--out FILE is required");
    if (parser.positional().empty())
        throw UsageError("expected at least one recording file");

    AppendSettings settings;
    settings.outputFile = localpath::fromBytes(*out);
    settings.callsToTimestamp = choice(parser, "timestamps", {"none", "first", "all"});
    settings.endOfRecordingTo = choice(parser, "end-of-recording", {"none", "last", "all"});
    settings.equalizeVolume = parser.has("equalize");
    settings.stretch = parser.has("stretch");

    // Every recording or none: an append that left one out would look complete.
    bool allFound = true;
    // recordingsOf clears allFound when a recording can't be read.
    const std::vector<RecordingInfoPtr> recordings = recordingsOf(parser.positional(), allFound);
    if (!allFound)
        throw OperationFailed("not every recording can be read; nothing was written");
    switch (appendOutputState(settings.outputFile, recordings)) {
    case AppendOutputState::AmongInputs:
        throw OperationFailed(outputAmongInputsText(settings.outputFile).toStdString());
    case AppendOutputState::Existing:
        if (!parser.has("overwrite"))
            throw OperationFailed(*out + " exists (--overwrite replaces it)");
        break;
    case AppendOutputState::Free:
        break;
    }

    aggregationParameters p = appendParameters(recordings, settings, timestampAudio(parser));
    std::string notes;
    // Only the latest message is kept; each new one replaces the last.
    p.onMessage = [&notes](const std::string &text) { notes = text; };
    InterruptWatch interrupt;
    p.interruption = interrupt.token();
    try {
        runAggregation(p);
    } catch (const aggregationInterrupted &) {
        throw OperationFailed("interrupted; nothing was written");
    }

    std::vector<std::string> sources;
    for (const aggregationEntry &entry : p.entries)
        sources.push_back(entry.path);
    // The path is made absolute against the working directory from the bytes as given.
    JsonLine().add("path", std::filesystem::absolute(*out).string()).add("sources", sources).add("notes", notes)
        .writeTo(std::cout);
    return kExitSuccess;
}

} // namespace cli
