// The write path: notes long enough to move the audio further into the file,
// a flush and a reload must leave every audio byte and the data size as they
// were.
#include "FuzzSupport.h"
#include "xavRecording.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Audio {
    std::int64_t dataSize = 0;
    std::vector<char> bytes;
    bool operator==(const Audio &) const = default;
};

Audio readAudio(xavRecording &recording, std::size_t fileSize)
{
    Audio audio;
    audio.dataSize = recording.audio.dataSize.get();
    audio.bytes.resize(fileSize + 16);
    const std::int64_t got
        = recording.audio.read(0, audio.bytes.data(), static_cast<std::int64_t>(audio.bytes.size()));
    audio.bytes.resize(static_cast<std::size_t>(got < 0 ? 0 : got));
    return audio;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    static const std::string path = fuzz::scratchFolder() + "/edited.au";
    // The first byte picks the length of the notes; the rest is the file.
    const std::size_t notesLength = 1000 + 300 * std::size_t(data[0]);
    fuzz::writeFile(path, data + 1, size - 1);

    Audio before;
    {
        xavRecording recording(path, xavRecording::missingFile::refuse);
        try {
            recording.file.requireExisting();
        } catch (const std::runtime_error &) {
            return 0;
        }
        // The command-line tool refuses to edit a violated header unless asked
        // to repair it; the program does likewise.
        if (recording.internals.broken.get())
            return 0;
        before = readAudio(recording, size);
        recording.user.notes.set(std::string(notesLength, 'n'));
        try {
            recording.file.flush();
        } catch (const std::runtime_error &) {
            // A refused write must lose nothing either: checked below.
        }
    }

    xavRecording reloaded(path, xavRecording::missingFile::refuse);
    const Audio after = readAudio(reloaded, size + notesLength + 65536);
    if (after.dataSize != before.dataSize)
        fuzz::fail("data loss: the data size changed from " + std::to_string(before.dataSize) + " to "
            + std::to_string(after.dataSize));
    if (after.bytes != before.bytes)
        fuzz::fail("data loss: the audio bytes changed");
    return 0;
}
