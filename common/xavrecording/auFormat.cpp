#include "auFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace au {

std::uint32_t getBE32(const std::uint8_t *p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8)
        | std::uint32_t(p[3]);
}

void putBE32(std::uint8_t *p, std::uint32_t v)
{
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}

std::uint32_t getLE32(const std::uint8_t *p)
{
    return (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8)
        | std::uint32_t(p[0]);
}

void putLE32(std::uint8_t *p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

bool hasMagic(const std::uint8_t *first4)
{
    return std::memcmp(first4, ".snd", 4) == 0;
}

void putMagic(headerBuffer &buf)
{
    std::memcpy(buf.data(), ".snd", 4);
}

auWords decodeWords(const headerBuffer &buf, std::int64_t fileLength)
{
    auWords w;
    const std::int64_t stored = getBE32(buf.data() + dataOffset::offset);
    w.dataOffset = std::min(std::max(stored, kPlainDataOffset), fileLength);
    const std::uint32_t size = getBE32(buf.data() + dataSizeAndStatus::offset);
    const std::int64_t available = std::max<std::int64_t>(fileLength - w.dataOffset, 0);
    w.dataSize = std::min<std::int64_t>(size, available);
    w.sizeUnknown = size == kSizeUnknownWord;
    w.sampleEncoding = getBE32(buf.data() + sampleEncoding::offset);
    w.sampleRate = getBE32(buf.data() + sampleRate::offset);
    w.numChannels = getBE32(buf.data() + numChannels::offset);
    return w;
}

std::uint32_t sizeWord(std::int64_t dataSize, bool sizeUnknown)
{
    if (sizeUnknown)
        return kSizeUnknownWord;
    // A known size never reads as the "unknown" marker.
    return std::uint32_t(std::clamp<std::int64_t>(dataSize, 0, kSizeUnknownWord - 1));
}

void putWords(headerBuffer &buf, const auWords &w)
{
    putBE32(buf.data() + dataOffset::offset, std::uint32_t(w.dataOffset));
    putBE32(buf.data() + dataSizeAndStatus::offset, sizeWord(w.dataSize, w.sizeUnknown));
    putBE32(buf.data() + sampleEncoding::offset, w.sampleEncoding);
    putBE32(buf.data() + sampleRate::offset, w.sampleRate);
    putBE32(buf.data() + numChannels::offset, w.numChannels);
}

std::int64_t requiredDataOffset(std::int64_t extendedSize)
{
    return (extendedSize + std::int64_t(kHeaderSize) + kDataAlignment - 1) / kDataAlignment * kDataAlignment;
}

std::int64_t defaultDataOffset(std::int64_t extendedSize, std::int64_t fileLength)
{
    return std::min(std::max(requiredDataOffset(extendedSize), kPlainDataOffset), fileLength);
}

std::uint32_t checksum(const headerBuffer &buf)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < kChecksumOffset; ++i)
        sum += buf[i];
    return sum;
}

void putChecksum(headerBuffer &buf)
{
    putLE32(buf.data() + kChecksumOffset, checksum(buf));
}

std::string_view physicalText(const std::uint8_t *p, std::size_t width)
{
    const auto *end = static_cast<const std::uint8_t *>(std::memchr(p, 0, width));
    return std::string_view(reinterpret_cast<const char *>(p), end ? std::size_t(end - p) : width);
}

std::string readPhysical(const std::uint8_t *p, std::size_t width)
{
    return std::string(physicalText(p, width));
}

void writePhysical(std::uint8_t *p, std::size_t width, std::string_view text)
{
    const std::size_t n = std::min(text.size(), width);
    std::memcpy(p, text.data(), n);
    std::memset(p + n, 0, width - n);
}

namespace xavv1 {

namespace {

struct slotSpec {
    tag id;
    const char *name;
    std::size_t width;
    valueType type;
    std::array<std::string_view, 3> accepted;
};

// Each slot is an 8-byte label followed by its value and starts where its
// predecessor ends; the chain begins after the six .au words.
constexpr std::array<slotSpec, kSlotCount> kSpecs { {
    { signature, "signature", 8, valueType::string, { "SIG", "SIG    :", {} } },
    { filename, "filename", 256, valueType::string, { "FILE", "FILE   :", {} } },
    { channel, "channel", 32, valueType::string, { "CHANNEL", "CHANNEL:", {} } },
    { date, "date", 12, valueType::date, { "DATE", "DATE   :", {} } },
    { time, "time", 8, valueType::time, { "TIME", "TIME   :", {} } },
    { timezone, "timezone", 4, valueType::string, { "TIMEZONE", "TIME ZN:", {} } },
    { hostname, "hostname", 16, valueType::string, { "HOST", "HOST   :", {} } },
    { hostDescription, "hostDescription", 32, valueType::string, { "HOSTDES", "DESCR  :", {} } },
    { codec, "codec", 12, valueType::string, { "CODEC", "CODEC  :", {} } },
    { alc, "alc", 8, valueType::real, { "ALC", "ALC    :", {} } },
    { esf, "esf", 16, valueType::string, { "ESF", "ESF    :", {} } },
    { resolution, "resolution", 4, valueType::integer, { "RES", "RES    :", {} } },
    { framing, "framing", 4, valueType::string, { "FRAMING", "FRAMING:", {} } },
    { switchType, "switchType", 32, valueType::string, { "SWITCH", "SWITCH :", {} } },
    { lastModified, "lastModified", 16, valueType::datetime, { "MODDATE", "MODDATE:", {} } },
    { dtmfDecoded, "dtmfDecoded", 4, valueType::boolean, { "DTMFDEC", "DTMFDEC:", {} } },
    { cidDecoded, "cidDecoded", 4, valueType::boolean, { "CIDDEC", "CIDDEC :", {} } },
    { direction, "direction", 4, valueType::optionalDirection, { "DIR", "DIR    :", {} } },
    { number, "number", 32, valueType::e164Number, { "NUMBER", "NUMBER :", {} } },
    { timeout, "timeout", 4, valueType::integer, { "TIMEOUT", "TIMEOUT:", {} } },
    { loggerModel, "loggerModel", 16, valueType::string, { "MODEL", "MODEL  :", {} } },
    { recordingSerial, "recordingSerial", 16, valueType::string, { "SERIAL", "SERIAL :", {} } },
    { physicalChannel, "physicalChannel", 4, valueType::integer, { "PHYSCHN", "PHYSCHN:", {} } },
    { extendedHeadersSize, "extendedHeadersSize", 4, valueType::binary,
        { "EXTEND :", std::string_view("", 0), "EXTEND" } },
    { address, "address", 248, valueType::markedText, { "NOTES", "NOTES  :", "ADDRESS" } },
} };

constexpr std::array<slotInfo, kSlotCount> buildSlots()
{
    std::array<slotInfo, kSlotCount> out {};
    std::size_t at = 24;
    for (std::size_t i = 0; i < kSlotCount; ++i) {
        const slotSpec &s = kSpecs[i];
        out[i] = slotInfo { s.id, s.name, at, at + 8, s.width, s.type, s.accepted, s.accepted[0] };
        at += 8 + s.width;
    }
    return out;
}

constexpr std::array<slotInfo, kSlotCount> kSlots = buildSlots();

static_assert(kSlots[filename].labelOffset == 40);
static_assert(kSlots[lastModified].valueOffset == 588);
static_assert(kSlots[extendedHeadersSize].valueOffset == 760);
static_assert(kSlots[address].valueOffset == 772);
static_assert(kSlots[address].valueOffset + kSlots[address].width == kChecksumOffset);

using valueList = std::array<std::string_view, 6>;
constexpr valueList kEmptySet { std::string_view("", 0) };
constexpr valueList kSignatureSet { "XAV2.0", "XAV1.0", "XAV1.1" };
constexpr valueList kCodecSet { std::string_view("", 0), "AK2304", "TP3054", "DS2152", "BB2904" };
constexpr valueList kEsfSet { std::string_view("", 0), "AMI", "B8ZS" };
constexpr valueList kFramingSet { std::string_view("", 0), "ESF", "SF", "D4" };
constexpr valueList kSwitchSet { std::string_view("", 0), "Manual", "External", "Line Voltage",
    "Motorola VOX", "T1 ESF" };
constexpr valueList kDirectionSet { std::string_view("", 0), "In", "Out" };
constexpr valueList kTimezoneSet { "UNK" };

std::string_view cut(std::string_view text, std::size_t from, std::size_t count)
{
    if (from >= text.size())
        return {};
    return text.substr(from, count);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

std::string formatted3(const char *format, int a, int b, int c)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

} // namespace

const slotInfo &slot(tag t)
{
    return kSlots.at(std::size_t(t));
}

const char *valueTypeName(valueType t)
{
    switch (t) {
    case valueType::string:
        return "string";
    case valueType::real:
        return "real";
    case valueType::integer:
        return "integer";
    case valueType::boolean:
        return "boolean";
    case valueType::optionalDirection:
        return "optionalDirection";
    case valueType::e164Number:
        return "e164Number";
    case valueType::date:
        return "date";
    case valueType::time:
        return "time";
    case valueType::datetime:
        return "datetime";
    case valueType::binary:
        return "binary";
    case valueType::markedText:
        return "markedText";
    }
    return "unknown";
}

const std::array<std::string_view, 6> &valueSet(tag t)
{
    switch (t) {
    case signature:
        return kSignatureSet;
    case codec:
        return kCodecSet;
    case esf:
        return kEsfSet;
    case framing:
        return kFramingSet;
    case switchType:
        return kSwitchSet;
    case direction:
        return kDirectionSet;
    case timezone:
        return kTimezoneSet;
    default:
        return kEmptySet;
    }
}

namespace {

// Each accepted form as it stands in a header: its bytes (cut at 8), then
// zero bytes. A header holds 25 labels, so they are compared as words.
struct acceptedLabels {
    std::array<std::uint64_t, 3> forms {};
    std::size_t count = 0;
};

std::uint64_t labelWord(const void *label8)
{
    std::uint64_t word = 0;
    std::memcpy(&word, label8, sizeof word);
    return word;
}

std::array<acceptedLabels, kSlotCount> buildAcceptedLabels()
{
    std::array<acceptedLabels, kSlotCount> out {};
    for (std::size_t i = 0; i < kSlotCount; ++i) {
        for (const std::string_view &form : kSlots[i].accepted) {
            if (form.data() == nullptr)
                continue;
            std::array<char, 8> padded {};
            std::memcpy(padded.data(), form.data(), std::min<std::size_t>(form.size(), 8));
            out[i].forms[out[i].count++] = labelWord(padded.data());
        }
    }
    return out;
}

const std::array<acceptedLabels, kSlotCount> kAcceptedLabels = buildAcceptedLabels();

bool accepted(const acceptedLabels &labels, const std::uint8_t *label)
{
    const std::uint64_t word = labelWord(label);
    for (std::size_t i = 0; i < labels.count; ++i) {
        if (labels.forms[i] == word)
            return true;
    }
    return false;
}

} // namespace

bool labelAccepted(tag t, const std::uint8_t *label)
{
    return accepted(kAcceptedLabels.at(std::size_t(t)), label);
}

void checkLabels(const headerBuffer &buf)
{
    for (std::size_t i = 0; i < kSlotCount; ++i) {
        if (!accepted(kAcceptedLabels[i], buf.data() + kSlots[i].labelOffset))
            throw impl::validationError();
    }
}

void putLabels(headerBuffer &buf)
{
    for (const slotInfo &s : kSlots)
        writePhysical(buf.data() + s.labelOffset, 8, s.written);
}

fields defaults(const std::string &path)
{
    fields f;
    f.filename = path;
    f.startTime = CVEKDateTime::currentLocal();
    f.lastModified = f.startTime;
    return f;
}

void defaultSlot(tag t, fields &f, const std::string &path)
{
    const fields d;
    switch (t) {
    case signature:
        f.signature = d.signature;
        break;
    case filename:
        f.filename = path;
        break;
    case channel:
        f.channel = d.channel;
        break;
    case date:
    case time:
        f.startTime = CVEKDateTime::currentLocal();
        break;
    case timezone:
        f.timezone = d.timezone;
        break;
    case hostname:
        f.hostname = d.hostname;
        break;
    case hostDescription:
        f.hostDescription = d.hostDescription;
        break;
    case codec:
        f.codec = d.codec;
        break;
    case alc:
        f.alc = d.alc;
        break;
    case esf:
        f.esf = d.esf;
        break;
    case resolution:
        f.resolution = d.resolution;
        break;
    case framing:
        f.framing = d.framing;
        break;
    case switchType:
        f.switchType = d.switchType;
        break;
    case lastModified:
        f.lastModified = CVEKDateTime::currentLocal();
        break;
    case dtmfDecoded:
        f.dtmfDecoded = d.dtmfDecoded;
        break;
    case cidDecoded:
        f.cidDecoded = d.cidDecoded;
        break;
    case direction:
        f.direction = d.direction;
        break;
    case number:
        f.number = d.number;
        break;
    case timeout:
        f.timeout = d.timeout;
        break;
    case loggerModel:
        f.loggerModel = d.loggerModel;
        break;
    case recordingSerial:
        f.recordingSerial = d.recordingSerial;
        break;
    case physicalChannel:
        f.physicalChannel = d.physicalChannel;
        break;
    case extendedHeadersSize:
        f.extendedHeadersSize = d.extendedHeadersSize;
        break;
    case address:
        f.important = d.important;
        f.timestamped = d.timestamped;
        f.address = d.address;
        break;
    }
}

std::int64_t decodeInteger64(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t value = 0;
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 10 - 9;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value < kLimit)
            value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

int decodeInteger(std::string_view text)
{
    // Values beyond the 32-bit range are clamped to it.
    return int(std::clamp<std::int64_t>(
        decodeInteger64(text), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::string encodeInteger(int v)
{
    return std::to_string(v);
}

bool decodeBoolean(std::string_view text)
{
    return equalsIgnoringCase(text, "Yes");
}

std::string encodeBoolean(bool v)
{
    return v ? "Yes" : "No";
}

std::optional<direction_t> decodeDirection(std::string_view text)
{
    if (equalsIgnoringCase(text, "In"))
        return incoming;
    if (equalsIgnoringCase(text, "Out"))
        return outgoing;
    return std::nullopt;
}

std::string encodeDirection(std::optional<direction_t> v)
{
    if (!v)
        return {};
    return *v == incoming ? "In" : "Out";
}

std::string decodeE164(std::string_view text)
{
    if (equalsIgnoringCase(text, "None"))
        return {};
    return std::string(text);
}

void decodeDate(std::string_view text, CVEKDateTime &into)
{
    if (text.size() < 6)
        throw impl::conversionError("date text too short");
    into.set(decodeInteger(cut(text, 0, 4)), decodeInteger(cut(text, 4, 2)), decodeInteger(cut(text, 6, 2)),
        -1, -1, -1);
}

void decodeTime(std::string_view text, CVEKDateTime &into)
{
    if (text.size() < 4)
        throw impl::conversionError("time text too short");
    into.set(-1, -1, -1, decodeInteger(cut(text, 0, 2)), decodeInteger(cut(text, 2, 2)),
        decodeInteger(cut(text, 4, 2)));
}

std::string encodeDate(const CVEKDateTime &v)
{
    return formatted3("%04d%02d%02d", v.year(), v.month(), v.day());
}

std::string encodeTime(const CVEKDateTime &v)
{
    return formatted3("%02d%02d%02d", v.hour(), v.minute(), v.second());
}

CVEKDateTime decodeDateTime(std::string_view text)
{
    if (text.size() == 15 && text[8] == ' ') {
        return CVEKDateTime(decodeInteger(text.substr(0, 4)), decodeInteger(text.substr(4, 2)),
            decodeInteger(text.substr(6, 2)), decodeInteger(text.substr(9, 2)),
            decodeInteger(text.substr(11, 2)), decodeInteger(text.substr(13, 2)));
    }
    return CVEKDateTime::fromUnixTime(decodeInteger64(text));
}

std::string encodeDateTime(const CVEKDateTime &v)
{
    return encodeDate(v) + " " + encodeTime(v);
}

markedText decodeMarked(std::string_view text)
{
    markedText out;
    std::string rest(text);
    if (const auto at = rest.find(kImportantMarker); at != std::string::npos) {
        rest.erase(at, kImportantMarker.size());
        out.important = true;
    }
    if (const auto at = rest.find(kTimestampedMarker); at != std::string::npos) {
        rest.erase(at, kTimestampedMarker.size());
        out.timestamped = true;
    }
    out.address = std::move(rest);
    return out;
}

std::string encodeMarked(const markedText &v)
{
    std::string out;
    if (v.important)
        out += kImportantMarker;
    if (v.timestamped)
        out += kTimestampedMarker;
    out += v.address;
    return out;
}

void decodeText(tag t, std::string_view text, fields &f)
{
    switch (t) {
    case signature:
        f.signature = text;
        break;
    case filename:
        f.filename = text;
        break;
    case channel:
        f.channel = text;
        break;
    case date:
        decodeDate(text, f.startTime);
        break;
    case time:
        decodeTime(text, f.startTime);
        break;
    case timezone:
        f.timezone = text;
        break;
    case hostname:
        f.hostname = text;
        break;
    case hostDescription:
        f.hostDescription = text;
        break;
    case codec:
        f.codec = text;
        break;
    case alc:
        f.alc = text;
        break;
    case esf:
        f.esf = text;
        break;
    case resolution:
        f.resolution = decodeInteger(text);
        break;
    case framing:
        f.framing = text;
        break;
    case switchType:
        f.switchType = text;
        break;
    case lastModified:
        f.lastModified = decodeDateTime(text);
        break;
    case dtmfDecoded:
        f.dtmfDecoded = decodeBoolean(text);
        break;
    case cidDecoded:
        f.cidDecoded = decodeBoolean(text);
        break;
    case direction:
        f.direction = decodeDirection(text);
        break;
    case number:
        f.number = decodeE164(text);
        break;
    case timeout:
        f.timeout = decodeInteger(text);
        break;
    case loggerModel:
        f.loggerModel = text;
        break;
    case recordingSerial:
        f.recordingSerial = text;
        break;
    case physicalChannel:
        f.physicalChannel = decodeInteger(text);
        break;
    case extendedHeadersSize:
        // Binary; only decodeSlot reads it.
        break;
    case address: {
        markedText m = decodeMarked(text);
        f.important = m.important;
        f.timestamped = m.timestamped;
        f.address = std::move(m.address);
        break;
    }
    }
}

void decodeSlot(const headerBuffer &buf, tag t, fields &f)
{
    const slotInfo &s = slot(t);
    if (t == extendedHeadersSize) {
        f.extendedHeadersSize = getLE32(buf.data() + s.valueOffset);
        return;
    }
    decodeText(t, physicalText(buf.data() + s.valueOffset, s.width), f);
}

std::string formatSlot(tag t, const fields &f)
{
    switch (t) {
    case signature:
        return f.signature;
    case filename:
        return f.filename;
    case channel:
        return f.channel;
    case date:
        return encodeDate(f.startTime);
    case time:
        return encodeTime(f.startTime);
    case timezone:
        return f.timezone;
    case hostname:
        return f.hostname;
    case hostDescription:
        return f.hostDescription;
    case codec:
        return f.codec;
    case alc:
        return f.alc;
    case esf:
        return f.esf;
    case resolution:
        return encodeInteger(f.resolution);
    case framing:
        return f.framing;
    case switchType:
        return f.switchType;
    case lastModified:
        return encodeDateTime(f.lastModified);
    case dtmfDecoded:
        return encodeBoolean(f.dtmfDecoded);
    case cidDecoded:
        return encodeBoolean(f.cidDecoded);
    case direction:
        return encodeDirection(f.direction);
    case number:
        return f.number;
    case timeout:
        return encodeInteger(f.timeout);
    case loggerModel:
        return f.loggerModel;
    case recordingSerial:
        return f.recordingSerial;
    case physicalChannel:
        return encodeInteger(f.physicalChannel);
    case extendedHeadersSize:
        return {};
    case address:
        return encodeMarked({ f.important, f.timestamped, f.address });
    }
    return {};
}

std::string encodeSlot(headerBuffer &buf, tag t, const fields &f)
{
    const slotInfo &s = slot(t);
    if (t == extendedHeadersSize) {
        putLE32(buf.data() + s.valueOffset, f.extendedHeadersSize);
        return {};
    }
    std::string text = formatSlot(t, f);
    writePhysical(buf.data() + s.valueOffset, s.width, text);
    return text;
}

} // namespace xavv1
} // namespace au
