/*
 * Turns parsed command-line values into what operations need: the audio used for timestamps, and
 * the records of recording files, read through forEachFile so that one bad path does not stop the
 * rest.
 */
#include "OperationInputs.h"

#include "LocalPath.h"
#include "ProgramSettings.h"
#include "RecordingJson.h"
#include "xavRecording.h"

namespace cli {

TimestampAudio timestampAudio(const ArgParser &parser)
{
    TimestampAudio audio;
    const auto stock = parser.value("stock-audio");
    // Only an absent --stock-audio falls back to the settings' default folder; a given value is
    // taken as it is.
    audio.stockAudioFolder = stock ? localpath::fromBytes(*stock) : Settings::defaultStockAudioFolder();
    audio.organizationFile = localpath::fromBytes(parser.value("organization").value_or(std::string()));
    return audio;
}

std::vector<RecordingInfoPtr> recordingsOf(const std::vector<std::string> &paths, bool &allFound)
{
    std::vector<RecordingInfoPtr> recordings;
    allFound = forEachFile(paths, [&](const std::string &path) {
        xavRecording recording(path);
        // Checked before the record is built, so a missing file throws and forEachFile reports it.
        requireExistingFile(recording);
        recordings.push_back(std::make_shared<const RecordingInfo>(
            recording.file.path.get(), recording, kDefaultLineNameAdjustmentMode));
    });
    return recordings;
}

} // namespace cli
