#include "RecordingJson.h"

#include "Command.h"
#include "xavRecording.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>

namespace cli {

std::optional<std::string> formatDateTime(const CVEKDateTime &value)
{
    const auto within = [](int v, int low, int high) { return v >= low && v <= high; };
    if (!within(value.year(), 0, 9999) || !within(value.month(), 1, 12) || !within(value.day(), 1, 31)
        || !within(value.hour(), 0, 23) || !within(value.minute(), 0, 59) || !within(value.second(), 0, 59))
        return std::nullopt;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", value.year(), value.month(),
        value.day(), value.hour(), value.minute(), value.second());
    return std::string(text);
}

std::optional<std::string> directionName(std::optional<direction_t> value)
{
    if (!value)
        return std::nullopt;
    return std::string(*value == incoming ? "in" : "out");
}

JsonLine recordingJson(xavRecording &recording)
{
    auto keys = recording.internals.extendedEntries.keys();
    std::sort(keys.begin(), keys.end());

    JsonLine json;
    json.add("path", recording.file.path.get())
        .add("state", baseRecording::stateName(recording.internals.state()))
        .add("broken", recording.internals.broken.get())
        .add("dataOffset", recording.internals.dataOffset())
        .add("dataSize", recording.audio.dataSize.get())
        .add("sizeUnknown", recording.audio.sizeUnknown.get())
        .add("sampleEncoding", recording.audio.sampleEncoding.get())
        .add("sampleRate", recording.audio.sampleRate.get())
        .add("numChannels", recording.audio.numChannels.get())
        .add("extendedHeadersSize", recording.internals.extendedHeadersSize())
        .add("signature", recording.internals.signature.get())
        .add("filename", recording.internals.filename.get())
        .add("channel", recording.source.channel.get())
        .add("startTime", formatDateTime(recording.source.startTime.get()))
        .add("timezone", recording.source.timezone.get())
        .add("hostname", recording.source.hostname.get())
        .add("hostDescription", recording.source.hostDescription.get())
        .add("codec", recording.source.codec.get())
        .add("alc", recording.internals.alc.get())
        .add("esf", recording.internals.esf.get())
        .add("resolution", recording.source.resolution.get())
        .add("framing", recording.internals.framing.get())
        .add("switchType", recording.source.switchType.get())
        .add("lastModified", formatDateTime(recording.file.lastModified.get()))
        .add("dtmfDecoded", recording.internals.dtmfDecoded.get())
        .add("cidDecoded", recording.internals.cidDecoded.get())
        .add("direction", directionName(recording.decoding.direction.get()))
        .add("number", recording.decoding.number.get())
        .add("timeout", recording.source.timeout.get())
        .add("loggerModel", recording.source.loggerModel.get())
        .add("recordingSerial", recording.internals.recordingSerial.get())
        .add("physicalChannel", recording.source.physicalChannel.get())
        .add("address", recording.addressLookup.address.get())
        .add("important", recording.user.important.get())
        .add("timestamped", recording.user.timestamped.get())
        .add("notes", recording.user.notes.get())
        .add("cidName", recording.decoding.cidName.get())
        .add("incomingCID", recording.decoding.incomingCID.get())
        .add("incomingDTMF", recording.decoding.incomingDTMF.get())
        .add("outgoingDTMF", recording.decoding.outgoingDTMF.get())
        .add("dws", recording.addressLookup.dws.get())
        .add("extendedKeys", keys)
        .add("unchanged", recording.integrity.unchanged.get());
    return json;
}

void requireExistingFile(xavRecording &recording)
{
    try {
        recording.file.requireExisting();
    } catch (const baseRecording::recordingGone &) {
        throw OperationFailed("no such file");
    } catch (const std::runtime_error &e) {
        throw OperationFailed(e.what());
    }
}

bool forEachFile(std::span<const std::string> paths, const std::function<void(const std::string &)> &perFile)
{
    bool allDone = true;
    for (const auto &path : paths) {
        try {
            perFile(path);
        } catch (const std::exception &e) {
            std::cout.flush();
            std::cerr << "tessmar-cli: " << path << ": " << e.what() << '\n';
            allDone = false;
        }
    }
    return allDone;
}

} // namespace cli
