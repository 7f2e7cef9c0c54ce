/*
 * Prints, for each named recording, its integrity "unchanged" value; with --seal it first sets
 * that value to true and flushes the file. The exit code is 1 if forEachFile reports a file unread
 * or any recording reads unchanged as false.
 */
#include "ArgParser.h"
#include "Command.h"
#include "JsonLine.h"
#include "RecordingJson.h"
#include "xavRecording.h"

#include <iostream>

namespace cli {

int runVerify(const ArgParser &parser)
{
    if (parser.positional().empty())
        throw UsageError("expected at least one recording file");
    const bool seal = parser.has("seal");

    bool anyChanged = false;
    const bool allRead = forEachFile(parser.positional(), [&](const std::string &path) {
        xavRecording recording(path);
        requireExistingFile(recording);
        if (seal) {
            recording.integrity.unchanged.set(true);
            recording.file.flush();
        }
        const auto unchanged = recording.integrity.unchanged.get();
        // Only a value equal to false counts as changed.
        if (unchanged == false)
            anyChanged = true;
        JsonLine().add("path", recording.file.path.get()).add("unchanged", unchanged).writeTo(std::cout);
    });
    // Each file is still listed before the combined result decides the exit code.
    return allRead && !anyChanged ? kExitSuccess : kExitFailed;
}

} // namespace cli
