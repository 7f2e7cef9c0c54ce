#pragma once

#include "CVEKDateTime.h"
#include "direction.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

/// Byte layout of a logger recording: the .au words, the 25 logger header
/// slots and their value encodings. Pure value logic on the 1024-byte header
/// buffer; the recording object does all file access.
namespace au {

inline constexpr std::size_t kHeaderSize = 1024;
inline constexpr std::size_t kChecksumOffset = 1020;
inline constexpr std::uint32_t kSizeUnknownWord = 0xFFFFFFFFu;
inline constexpr std::int64_t kDataAlignment = 16384;
inline constexpr std::int64_t kPlainDataOffset = 24;

using headerBuffer = std::array<std::uint8_t, kHeaderSize>;

namespace impl {
/// A header label matched none of its accepted texts.
class validationError : public std::runtime_error {
public:
    validationError()
        : std::runtime_error("Required header fields failed validation")
    {
    }
};
/// A slot text that cannot be turned into its value (a too short date or time).
class conversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
} // namespace impl

/// The .au words: big-endian, unsigned, at fixed offsets.
struct magic {
    static constexpr std::size_t offset = 0;
};
struct dataOffset {
    static constexpr std::size_t offset = 4;
};
struct dataSizeAndStatus {
    static constexpr std::size_t offset = 8;
};
struct sampleEncoding {
    static constexpr std::size_t offset = 12;
};
struct sampleRate {
    static constexpr std::size_t offset = 16;
};
struct numChannels {
    static constexpr std::size_t offset = 20;
};

std::uint32_t getBE32(const std::uint8_t *p);
void putBE32(std::uint8_t *p, std::uint32_t v);
std::uint32_t getLE32(const std::uint8_t *p);
void putLE32(std::uint8_t *p, std::uint32_t v);

bool hasMagic(const std::uint8_t *first4);
void putMagic(headerBuffer &buf);

/// The .au words as the recording sees them after the reading rules.
struct auWords {
    std::int64_t dataOffset = 0;
    std::int64_t dataSize = 0;
    bool sizeUnknown = false;
    std::uint32_t sampleEncoding = 1;
    std::uint32_t sampleRate = 8000;
    std::uint32_t numChannels = 1;
};

/// Reading rule: the offset is raised to 24 and limited to the file length;
/// the size is limited to what the file holds after the offset.
auWords decodeWords(const headerBuffer &buf, std::int64_t fileLength);
/// Stores offset, size word (0xFFFFFFFF while unknown), encoding, rate, channels.
void putWords(headerBuffer &buf, const auWords &w);
std::uint32_t sizeWord(std::int64_t dataSize, bool sizeUnknown);

/// Smallest multiple of 16384 that is at least 1024 + extendedSize.
std::int64_t requiredDataOffset(std::int64_t extendedSize);
/// Default data offset for a file of the given length.
std::int64_t defaultDataOffset(std::int64_t extendedSize, std::int64_t fileLength);

/// Sum of bytes 0..1019, as stored little-endian at 1020.
std::uint32_t checksum(const headerBuffer &buf);
void putChecksum(headerBuffer &buf);

/// Text of a fixed-width field: bytes up to the first zero, at most `width`.
std::string readPhysical(const std::uint8_t *p, std::size_t width);
/// readPhysical() without the copy: a view into `p`.
std::string_view physicalText(const std::uint8_t *p, std::size_t width);
/// Stores the first min(length, width) bytes and fills the rest with zeros.
void writePhysical(std::uint8_t *p, std::size_t width, std::string_view text);

namespace xavv1 {

enum tag : int {
    signature,
    filename,
    channel,
    date,
    time,
    timezone,
    hostname,
    hostDescription,
    codec,
    alc,
    esf,
    resolution,
    framing,
    switchType,
    lastModified,
    dtmfDecoded,
    cidDecoded,
    direction,
    number,
    timeout,
    loggerModel,
    recordingSerial,
    physicalChannel,
    extendedHeadersSize,
    address,
};
inline constexpr int kSlotCount = 25;

enum class valueType {
    string,
    real,
    integer,
    boolean,
    optionalDirection,
    e164Number,
    date,
    time,
    datetime,
    binary,
    markedText
};

struct slotInfo {
    tag id;
    const char *name;
    std::size_t labelOffset;
    std::size_t valueOffset;
    std::size_t width;
    valueType type;
    std::array<std::string_view, 3> accepted; ///< unused entries are null views
    std::string_view written;
};

const slotInfo &slot(tag t);
const char *valueTypeName(valueType t);

/// The slot's value set, default first (membership is never enforced).
const std::array<std::string_view, 6> &valueSet(tag t);

/// Throws impl::validationError on the first label that matches none of
/// its accepted texts (exact bytes over the 8-byte label).
void checkLabels(const headerBuffer &buf);
bool labelAccepted(tag t, const std::uint8_t *label8);
void putLabels(headerBuffer &buf);

/// Every logger slot as a typed value. `date` and `time` share `startTime`,
/// `address` carries its two markers separately. Built empty: defaults()
/// gives the values of a header that is not read.
struct fields {
    std::string signature;
    std::string filename;
    std::string channel;
    CVEKDateTime startTime;
    std::string timezone;
    std::string hostname;
    std::string hostDescription;
    std::string codec;
    std::string alc;
    std::string esf;
    int resolution = 0;
    std::string framing;
    std::string switchType;
    CVEKDateTime lastModified;
    bool dtmfDecoded = false;
    bool cidDecoded = false;
    std::optional<direction_t> direction;
    std::string number;
    int timeout = 0;
    std::string loggerModel;
    std::string recordingSerial;
    int physicalChannel = 0;
    std::uint32_t extendedHeadersSize = 0;
    bool important = false;
    bool timestamped = false;
    std::string address;
};

/// Defaults of a header that is not read: `path` names the recording, start
/// time and modification time are the current local time.
fields defaults(const std::string &path);
/// Sets the slot's part of `f` to its default.
void defaultSlot(tag t, fields &f, const std::string &path);

/// Decodes one slot of the buffer into `f`; throws impl::conversionError for
/// a value that cannot be converted.
void decodeSlot(const headerBuffer &buf, tag t, fields &f);
/// Decodes a slot text (as read, or as formatted) into `f`.
void decodeText(tag t, std::string_view text, fields &f);
/// The slot's value in its written form, before it is cut to the width.
std::string formatSlot(tag t, const fields &f);
/// Stores the slot's written form into the buffer and returns it uncut.
std::string encodeSlot(headerBuffer &buf, tag t, const fields &f);

// Value encodings, exposed for the facets and for tests.
int decodeInteger(std::string_view text);
std::int64_t decodeInteger64(std::string_view text);
std::string encodeInteger(int v);
bool decodeBoolean(std::string_view text);
std::string encodeBoolean(bool v);
std::optional<direction_t> decodeDirection(std::string_view text);
std::string encodeDirection(std::optional<direction_t> v);
std::string decodeE164(std::string_view text);
/// Sets year, month, day of `into`; throws for a text under 6 characters.
void decodeDate(std::string_view text, CVEKDateTime &into);
/// Sets hour, minute, second of `into`; throws for a text under 4 characters.
void decodeTime(std::string_view text, CVEKDateTime &into);
std::string encodeDate(const CVEKDateTime &v);
std::string encodeTime(const CVEKDateTime &v);
CVEKDateTime decodeDateTime(std::string_view text);
std::string encodeDateTime(const CVEKDateTime &v);

struct markedText {
    bool important = false;
    bool timestamped = false;
    std::string address;
};
markedText decodeMarked(std::string_view text);
std::string encodeMarked(const markedText &v);

inline constexpr std::string_view kImportantMarker = "<<<Important>>>";
inline constexpr std::string_view kTimestampedMarker = "<<<File is Timestamped>>>";

} // namespace xavv1
} // namespace au
