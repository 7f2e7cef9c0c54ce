#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// Extended header entries: keyed records from byte 1024 up to the audio.
namespace au::xavex {

inline constexpr std::int64_t kAreaStart = 1024;
inline constexpr std::size_t kEntryHeaderSize = 32;
inline constexpr std::string_view kWrittenVersionTag = "XAVEX2";

enum class encoding { plainText, noneRuleText, escapedText, rawBytes };

struct notes {
    static constexpr std::string_view key = "NOTES          :";
    static constexpr encoding coding = encoding::escapedText;
};
struct incomingCID {
    static constexpr std::string_view key = "INCOMING_CID   :";
    static constexpr encoding coding = encoding::noneRuleText;
};
struct cidName {
    static constexpr std::string_view key = "CID_NAME       :";
    static constexpr encoding coding = encoding::noneRuleText;
};
struct incomingDTMF {
    static constexpr std::string_view key = "INCOMING_DTMF  :";
    static constexpr encoding coding = encoding::noneRuleText;
};
struct outgoingDTMF {
    static constexpr std::string_view key = "OUTGOING_DTMF  :";
    static constexpr encoding coding = encoding::noneRuleText;
};
namespace lookupResults {
struct dws {
    static constexpr std::string_view key = "DWS_LOOKUP     :";
    static constexpr encoding coding = encoding::plainText;
};
} // namespace lookupResults
struct integrityDiscriminator {
    static constexpr std::string_view key = "XAVFID         :";
    static constexpr encoding coding = encoding::rawBytes;
};

/// Stored value of a text (a zero byte is appended except for raw bytes).
std::string encode(encoding coding, std::string_view text);
/// Text of a stored value; never fails.
std::string decode(encoding coding, std::string_view stored);

/// Size S of the entry that holds a value of n bytes: a multiple of 1024.
std::int64_t entrySize(std::size_t valueLength);

/// Reads `length` bytes at `position` of the file into `out` and returns how
/// many were there (a short count past the end of the file).
using readAt = std::function<std::size_t(std::int64_t position, char *out, std::size_t length)>;

struct readResult {
    bool ok = true;
    std::vector<std::pair<std::string, std::string>> entries; ///< key, stored value; file order
};

/// Receives each entry read, in file order (a key may come again).
using entrySink = std::function<void(std::string key, std::string value)>;

/// Reads the entries of the area [1024, min(1024 + E, dataOffset)) one by one
/// into `sink`; false when an entry's value did not fit it.
bool readEntries(const readAt &read, std::int64_t extendedSize, std::int64_t dataOffset, const entrySink &sink);
/// The same, collected: a key read again replaces the value but keeps its
/// first place.
readResult readEntries(const readAt &read, std::int64_t extendedSize, std::int64_t dataOffset);

/// The bytes of one entry up to the end of its value (the rest of the S bytes
/// is left as the file has it).
std::string entryBytes(std::string_view key, std::string_view value);

} // namespace au::xavex
