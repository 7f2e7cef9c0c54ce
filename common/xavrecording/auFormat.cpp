/*
 * Reads and writes the fixed header of an .au recording. The header holds the magic and big-endian
 * sound words, then label-and-value slots from byte 24, then a little-endian checksum of the bytes
 * before it. The slot layout is computed at compile time from the slot table's rows, and each
 * slot's accepted labels are compared as 64-bit words. Slot values go through each row's coding,
 * either as zero-padded text within the slot's width or as a stored word. Defaults come from the
 * row's text, the file path or the clock.
 */
#include "auFormat.h"

#include "headerSlots.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>

namespace au {

// Most significant byte first, the byte order of the .au sound words.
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

// Least significant byte first; used for the checksum and the extended entry words.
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
    // ".snd" is the magic that opens every .au file.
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
    // The stored offset is raised to at least kPlainDataOffset and cut at the file length, so a
    // damaged word never points past the end.
    w.dataOffset = std::min(std::max(stored, kPlainDataOffset), fileLength);
    const std::uint32_t size = getBE32(buf.data() + dataSizeAndStatus::offset);
    const std::int64_t available = std::max<std::int64_t>(fileLength - w.dataOffset, 0);
    // The size is cut to the bytes that actually follow the offset. A 10000-byte file with offset
    // 2048 gives at most 7952, even when the stored word is the unknown marker, which sizeUnknown
    // records separately.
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
    // The smallest multiple of kDataAlignment that is at least extendedSize + kHeaderSize, so the
    // audio starts aligned after the extended area.
    return (extendedSize + std::int64_t(kHeaderSize) + kDataAlignment - 1) / kDataAlignment * kDataAlignment;
}

std::int64_t defaultDataOffset(std::int64_t extendedSize, std::int64_t fileLength)
{
    // Never below kPlainDataOffset and never beyond the file's length.
    return std::min(std::max(requiredDataOffset(extendedSize), kPlainDataOffset), fileLength);
}

std::uint32_t checksum(const headerBuffer &buf)
{
    std::uint32_t sum = 0;
    // The unsigned sum of every byte before the checksum field; each byte counts as 0 to 255 and
    // the sum wraps modulo 2^32.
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
    // A value ends at its first zero byte, or fills the whole width when it has none.
    const auto *end = static_cast<const std::uint8_t *>(std::memchr(p, 0, width));
    return std::string_view(reinterpret_cast<const char *>(p), end ? std::size_t(end - p) : width);
}

std::string readPhysical(const std::uint8_t *p, std::size_t width)
{
    return std::string(physicalText(p, width));
}

void writePhysical(std::uint8_t *p, std::size_t width, std::string_view text)
{
    // Text longer than the width is cut. The rest of the field is zero-filled, so a shorter value
    // leaves no old bytes behind.
    const std::size_t n = std::min(text.size(), width);
    std::memcpy(p, text.data(), n);
    std::memset(p + n, 0, width - n);
}

namespace xavv1 {

using namespace slotTable;

namespace {

constexpr std::array<slotInfo, kSlotCount> buildSlots()
{
    std::array<slotInfo, kSlotCount> out {};
    // Slots are laid out in row order from byte 24, each one an 8-byte label followed by a value
    // of the row's width.
    std::size_t at = 24;
    forEachRow([&](const auto &r) {
        out[std::size_t(r.id)]
            = slotInfo { r.id, r.name, at, at + 8, r.width, codingOf<decltype(r)>::type, r.accepted, r.accepted[0] };
        at += 8 + r.width;
    });
    return out;
}

constexpr std::array<slotInfo, kSlotCount> kSlots = buildSlots();

// These pin the computed layout to fixed offsets, so a change in any row's width breaks the build;
// the last slot must end exactly where the checksum begins.
static_assert(kSlots[filename].labelOffset == 40);
static_assert(kSlots[lastModified].valueOffset == 588);
static_assert(kSlots[extendedHeadersSize].valueOffset == 760);
static_assert(kSlots[address].valueOffset == 772);
static_assert(kSlots[address].valueOffset + kSlots[address].width == kChecksumOffset);

std::string_view cut(std::string_view text, std::size_t from, std::size_t count)
{
    // A start past the text gives an empty view instead of letting substr throw.
    if (from >= text.size())
        return {};
    return text.substr(from, count);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // ASCII-only lowercasing, independent of the locale.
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
    // Output longer than 63 characters is cut by snprintf.
    return text;
}

} // namespace

const slotInfo &slot(tag t)
{
    // at() throws std::out_of_range for a tag outside the table instead of reading past it.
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
    // Reached only for a value outside the enumerators.
    return "unknown";
}

const std::array<std::string_view, 6> &valueSet(tag t)
{
    return withRow(t, [](const auto &r) -> const choiceList & { return r.choices; });
}

namespace {

// Each accepted form as it stands in a header: its bytes (cut at 8), then
// zero bytes. A header holds 25 labels, so they are compared as words.
struct acceptedLabels {
    std::array<std::uint64_t, 3> forms {};
    std::size_t count = 0;
};

// memcpy reads the 8 bytes whatever their alignment.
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
            // Accepted-list entries with a null data pointer are unused and skipped. A form longer
            // than 8 bytes is compared by its first 8 only, and a shorter one is padded with zeros
            // as writePhysical stores it.
            if (form.data() == nullptr)
                continue;
            std::array<char, 8> padded {};
            std::memcpy(padded.data(), form.data(), std::min<std::size_t>(form.size(), 8));
            // Both the forms and the header labels go through labelWord, so the host byte order
            // does not affect the comparison.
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
        // Every slot must carry one of its accepted labels; the first mismatch in table order
        // makes the whole header invalid.
        if (!accepted(kAcceptedLabels[i], buf.data() + kSlots[i].labelOffset))
            throw impl::validationError();
    }
}

void putLabels(headerBuffer &buf)
{
    // Always writes each slot's first accepted form, so a header read with another accepted label
    // gets the first form back when written.
    for (const slotInfo &s : kSlots)
        writePhysical(buf.data() + s.labelOffset, 8, s.written);
}

namespace {

template <class Row>
void setDefault(const Row &r, fields &f, const std::string &path, const CVEKDateTime &now)
{
    // The default comes from the row's text (decoded after clearing the values), from the file
    // path, or from the clock. The path and clock cases only assign when every value of the row is
    // a string or a CVEKDateTime respectively; otherwise they leave the fields as they are.
    applyValues(r, f, [&](auto &...v) {
        switch (r.byDefault.source) {
        case initial::from::text:
            ((v = {}), ...);
            codingOf<Row>::decode(r.byDefault.text, v...);
            break;
        case initial::from::path:
            if constexpr ((std::is_same_v<std::remove_cvref_t<decltype(v)>, std::string> && ...))
                ((v = path), ...);
            break;
        case initial::from::clock:
            if constexpr ((std::is_same_v<std::remove_cvref_t<decltype(v)>, CVEKDateTime> && ...))
                ((v = now), ...);
            break;
        }
    });
}

} // namespace

fields defaults(const std::string &path)
{
    fields f;
    // The clock is read once, so every clock default of one call gets the same time.
    const CVEKDateTime now = CVEKDateTime::currentLocal();
    forEachRow([&](const auto &r) { setDefault(r, f, path, now); });
    return f;
}

void defaultSlot(tag t, fields &f, const std::string &path)
{
    // Reads the clock on each call, unlike defaults.
    withRow(t, [&](const auto &r) { setDefault(r, f, path, CVEKDateTime::currentLocal()); });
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
    // Reading stops at the first non-digit, and an empty or sign-only text gives 0: "12ab" gives
    // 12. Once the value reaches kLimit further digits are ignored, so value * 10 + 9 can never
    // overflow.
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
    // Only "yes" in any case is true; anything else, the empty text included, is false.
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
    // Any other text, the empty one included, means no direction, which encodeDirection writes
    // back as empty.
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
    // "None" in any case reads as empty text.
    if (equalsIgnoringCase(text, "None"))
        return {};
    return std::string(text);
}

void decodeDate(std::string_view text, CVEKDateTime &into)
{
    // The year, month and day are the pieces at 0, 4 and 6, and the time fields are kept. A text
    // of exactly 6 characters has an empty day piece, which decodes to 0.
    if (text.size() < 6)
        throw impl::conversionError("date text too short");
    into.set(decodeInteger(cut(text, 0, 4)), decodeInteger(cut(text, 4, 2)), decodeInteger(cut(text, 6, 2)),
        -1, -1, -1);
}

void decodeTime(std::string_view text, CVEKDateTime &into)
{
    // The hour, minute and second are the pieces at 0, 2 and 4, and the date fields are kept.
    // "1230" has an empty seconds piece, so it gives 12:30:00.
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
    // The 15-character "YYYYMMDD HHMMSS" form that encodeDateTime writes, such as "20240101
    // 120000". Any other text is read as Unix seconds and converted to local time.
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
    // Each marker is removed once, wherever it first stands, and sets its flag; what remains is
    // the address.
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
    // Markers are written first and in fixed order, which decodeMarked reads back wherever they
    // stand.
    if (v.important)
        out += kImportantMarker;
    if (v.timestamped)
        out += kTimestampedMarker;
    out += v.address;
    return out;
}

void decodeText(tag t, std::string_view text, fields &f)
{
    withRow(t, [&](const auto &r) {
        // The text is decoded with the coding of the tag's row into that row's fields, with no
        // header bytes involved.
        applyValues(r, f, [&](auto &...v) { codingOf<decltype(r)>::decode(text, v...); });
    });
}

void decodeSlot(const headerBuffer &buf, tag t, fields &f)
{
    const slotInfo &s = slot(t);
    const std::uint8_t *p = buf.data() + s.valueOffset;
    withRow(t, [&](const auto &r) {
        using coding = codingOf<decltype(r)>;
        applyValues(r, f, [&](auto &...v) {
            // Word-stored codings load straight from the slot's bytes; the others decode the text
            // up to the first zero within the slot's width.
            if constexpr (storedAsWord<coding>)
                coding::load(p, v...);
            else
                coding::decode(physicalText(p, s.width), v...);
        });
    });
}

std::string formatSlot(tag t, const fields &f)
{
    return withRow(t, [&](const auto &r) {
        return applyValues(r, f, [](const auto &...v) { return codingOf<decltype(r)>::format(v...); });
    });
}

std::string encodeSlot(headerBuffer &buf, tag t, const fields &f)
{
    const slotInfo &s = slot(t);
    std::uint8_t *p = buf.data() + s.valueOffset;
    return withRow(t, [&](const auto &r) {
        using coding = codingOf<decltype(r)>;
        return applyValues(r, f, [&](const auto &...v) -> std::string {
            if constexpr (storedAsWord<coding>) {
                coding::store(p, v...);
                // A word-stored value returns empty text. A text value returns the full formatted
                // text, even when writePhysical cut it to the slot's width.
                return {};
            } else {
                std::string text = coding::format(v...);
                writePhysical(p, s.width, text);
                return text;
            }
        });
    });
}

} // namespace xavv1
} // namespace au
