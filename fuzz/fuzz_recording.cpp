// The recording loader and every property `tessmar-cli info` prints, the
// integrity check and the extended entries included, over any file.
#include "Command.h"
#include "FuzzSupport.h"
#include "RecordingJson.h"
#include "xavRecording.h"

#include <sstream>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const std::string path = fuzz::scratchFolder() + "/recording.au";
    fuzz::writeFile(path, data, size);

    xavRecording recording(path, xavRecording::missingFile::refuse);
    try {
        cli::requireExistingFile(recording);
    } catch (const cli::OperationFailed &) {
        return 0;
    }
    std::ostringstream json;
    cli::recordingJson(recording).writeTo(json);

    for (const auto &key : recording.internals.extendedEntries.keys())
        (void)recording.internals.extendedEntries.get(key);

    // The audio lies inside the file and reads give what they say.
    const std::int64_t offset = recording.internals.dataOffset();
    const std::int64_t dataSize = recording.audio.dataSize.get();
    if (dataSize < 0)
        fuzz::fail("negative data size");
    if (recording.internals.state() != baseRecording::headerState::violated
        && offset + dataSize > static_cast<std::int64_t>(size))
        fuzz::fail("the audio reaches past the end of the file");
    std::vector<char> audio(size + 16);
    const std::int64_t got = recording.audio.read(0, audio.data(), static_cast<std::int64_t>(audio.size()));
    if (got < 0 || got > dataSize || got > static_cast<std::int64_t>(size))
        fuzz::fail("a read gave more than the data size");
    return 0;
}
