/*
 * Prints one JSON line describing each named recording. The exit code is 1 unless forEachFile
 * reports that every file was read.
 */
#include "ArgParser.h"
#include "Command.h"
#include "RecordingJson.h"
#include "xavRecording.h"

#include <iostream>

namespace cli {

int runInfo(const ArgParser &parser)
{
    if (parser.positional().empty())
        throw UsageError("expected at least one recording file");

    const bool allRead = forEachFile(parser.positional(), [](const std::string &path) {
        xavRecording recording(path);
        requireExistingFile(recording);
        recordingJson(recording).writeTo(std::cout);
    });
    return allRead ? kExitSuccess : kExitFailed;
}

} // namespace cli
