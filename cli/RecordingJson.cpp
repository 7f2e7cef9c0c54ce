/*
 * Builds the JSON lines printed for recordings, turning dates and directions into text or null,
 * and runs per-file work so that a failing file is reported and the rest go on. recordingJson
 * reads a loaded xavRecording's properties, and recordingInfoJson reads a scanned record.
 * requireExistingFile turns the library's errors into OperationFailed, which forEachFile catches
 * like any other std::exception and reports on stderr with the path.
 */
#include "RecordingJson.h"

#include "Command.h"
#include "LocalPath.h"
#include "RecordingInfo.h"
#include "xavRecording.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>

namespace cli {

namespace {

/// "yyyy-MM-dd HH:mm:ss" into `text`, formatted by hand: the toolkit's
/// pattern formatting, and even the C library's, cost more than the rest of
/// the line.
std::string_view startText(const QDate &d, const QTime &t, char (&text)[32])
{
    // A year outside 0..9999 does not fit four digits (a negative one needs a sign), so snprintf
    // widens the field; for example, year 12345 gives 20 characters.
    if (d.year() < 0 || d.year() > 9999) {
        const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(),
            d.day(), t.hour(), t.minute(), t.second());
        // snprintf returns the length it would have written, or a negative value on error;
        // clamping keeps the view inside the 31 usable characters.
        return std::string_view(text, std::size_t(std::clamp(n, 0, int(sizeof text) - 1)));
    }
    // Fills the field from its right end, dividing by ten each step and padding with zeros: put(5,
    // 7, 2) stores '0' at 5 and '7' at 6.
    const auto put = [&text](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            text[at + i] = char('0' + value % 10);
    };
    put(0, d.year(), 4);
    text[4] = '-';
    put(5, d.month(), 2);
    text[7] = '-';
    put(8, d.day(), 2);
    text[10] = ' ';
    put(11, t.hour(), 2);
    text[13] = ':';
    put(14, t.minute(), 2);
    text[16] = ':';
    put(17, t.second(), 2);
    // Nineteen characters with no terminating zero: only the view's length marks the end.
    return std::string_view(text, 19);
}

} // namespace

std::optional<std::string> formatDateTime(const CVEKDateTime &value)
{
    const auto within = [](int v, int low, int high) { return v >= low && v <= high; };
    // Each range keeps its field to the printed width, so the text is always 19 characters long.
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
    // Any value other than incoming is reported as "out".
    return std::string(*value == incoming ? "in" : "out");
}

JsonLine recordingInfoJson(const RecordingInfo &r)
{
    // Text fields go in from their UTF-16 form: no string per field.
    JsonLine line;
    line.addFileName("path", r.path).add("lineName", r.lineName).add("lineNumber", std::int64_t(r.lineNumber));
    // An invalid start gives null rather than text, so a reader can tell a missing time from a
    // real one.
    if (r.start.isValid()) {
        char text[32];
        // startText returns a view into `text`, so the buffer is declared in the same block as the
        // add call that reads it.
        line.add("start", startText(r.start.date(), r.start.time(), text));
    } else {
        line.addNull("start");
    }
    line.add("length", std::int64_t(r.length))
        .add("direction", directionName(r.direction))
        .add("number", r.number)
        .add("cidName", r.cidName)
        .add("dtmf", r.dtmf)
        .add("cid", r.cid)
        .add("notes", r.notes)
        .add("inProgress", r.inProgress)
        .add("timeZone", r.timeZone)
        .addFileName("catalogPath", r.catalogPath);
    return line;
}

JsonLine recordingJson(xavRecording &recording)
{
    // Sorted so that the extendedKeys array does not depend on the order in which the container
    // hands out its keys.
    auto keys = recording.internals.extendedEntries.keys();
    std::sort(keys.begin(), keys.end());

    JsonLine json;
    // Both times go through formatDateTime, so out-of-range header fields come out as null; the
    // direction goes through directionName.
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
        // A vanished file gets a fixed message; any other std::runtime_error keeps its own text,
        // and exceptions of other types pass through unchanged.
        recording.file.requireExisting();
    } catch (const baseRecording::recordingGone &) {
        throw OperationFailed("no such file");
    } catch (const std::runtime_error &e) {
        throw OperationFailed(e.what());
    }
}

bool forEachFile(std::span<const std::string> paths, const std::function<void(const std::string &)> &perFile)
{
    // Starts true and can only become false, so one failure anywhere makes the result false even
    // when later files succeed.
    bool allDone = true;
    for (const auto &path : paths) {
        try {
            perFile(path);
        } catch (const std::exception &e) {
            // Flushing standard output first keeps the error line after the output of earlier
            // files when both streams go to one terminal.
            std::cout.flush();
            std::cerr << "tessmar-cli: " << path << ": " << e.what() << '\n';
            allDone = false;
        }
    }
    return allDone;
}

} // namespace cli
