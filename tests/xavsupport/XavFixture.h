#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

/// Builds recording files byte by byte, the way a logger lays them out, so
/// that tests can feed the recording library files it did not write itself.
/// Knows the layout on its own (it shares no code with the library).
///
/// Defaults: ".snd", data offset 16384, size word = audio length, µ-law
/// 8000 Hz mono, all 25 labels in their short forms ("SIG", "FILE", ...,
/// "EXTEND :", "NOTES"), signature "XAV2.0", date 20240115, time 083000,
/// `extendedHeadersSize` = the sum of the entries' sizes, a correct checksum.
class XavFixture {
public:
    enum class labelForm {
        shortForm, ///< "SIG", "TIMEZONE", "HOSTDES", "EXTEND :", "NOTES" ...
        colonForm, ///< "SIG    :", "TIME ZN:", "DESCR  :", "EXTEND :", "NOTES  :" ...
    };

    struct entry {
        std::string key; ///< cut or padded to 16 bytes
        std::string value; ///< stored bytes as they are
        std::string tag = "XAVEX2";
        std::optional<std::uint32_t> lengthWord; ///< default: S - 4 for the value
        std::optional<std::uint32_t> valueLength; ///< default: value.size()
    };

    XavFixture();

    /// The first four bytes (".snd" unless changed).
    XavFixture &magic(std::string_view fourBytes);
    /// A plain .au file: data offset 24, no logger header, no entries.
    XavFixture &plain();
    XavFixture &dataOffset(std::uint32_t offset);
    /// The size word as stored; without it the audio length is stored.
    XavFixture &sizeWord(std::uint32_t word);
    XavFixture &sampleEncoding(std::uint32_t v);
    XavFixture &sampleRate(std::uint32_t v);
    XavFixture &numChannels(std::uint32_t v);

    /// Puts every label in one form.
    XavFixture &labels(labelForm form);
    /// One slot's 8 label bytes (padded with zero bytes). Slots are named by
    /// their short label: "SIG", "FILE", "CHANNEL", "DATE", "TIME",
    /// "TIMEZONE", "HOST", "HOSTDES", "CODEC", "ALC", "ESF", "RES", "FRAMING",
    /// "SWITCH", "MODDATE", "DTMFDEC", "CIDDEC", "DIR", "NUMBER", "TIMEOUT",
    /// "MODEL", "SERIAL", "PHYSCHN", "EXTEND", "NOTES".
    XavFixture &label(std::string_view slot, std::string_view bytes);
    /// One slot's value text, stored as a physical string of the slot's width
    /// (so a text of the full width has no terminator and a longer one is cut).
    /// The "EXTEND" slot is binary: use extendedSize().
    XavFixture &value(std::string_view slot, std::string_view text);
    /// The `extendedHeadersSize` word; without it the entries' sizes are summed.
    XavFixture &extendedSize(std::uint32_t e);

    XavFixture &addEntry(const entry &e);
    XavFixture &addEntry(std::string_view key, std::string_view value, std::string_view tag = "XAVEX2");
    /// An entry whose value length word claims `declaredLength` bytes while
    /// the entry is sized for `value` only.
    XavFixture &addOversizeEntry(std::string_view key, std::string_view value, std::uint32_t declaredLength);
    /// Bytes placed right after the last entry (stale data the area may hold).
    XavFixture &staleBytes(std::string_view bytes);

    XavFixture &audio(std::vector<std::uint8_t> bytes);
    XavFixture &audio(std::size_t length, std::uint8_t fill);
    /// Stores this checksum instead of the correct one.
    XavFixture &checksum(std::uint32_t value);
    /// Cuts the finished file to this length.
    XavFixture &fileLength(std::size_t length);

    std::vector<std::uint8_t> bytes() const;
    void writeTo(const std::filesystem::path &path) const;

    /// Offset of a slot's label (its value follows 8 bytes later) and width.
    static std::size_t labelOffset(std::string_view slot);
    static std::size_t width(std::string_view slot);
    /// Size S of the entry that holds n value bytes.
    static std::uint32_t entrySize(std::size_t n);
    /// Sum of bytes 0..1019 of a file's first 1024 bytes.
    static std::uint32_t headerChecksum(const std::vector<std::uint8_t> &file);

private:
    std::string m_magic = ".snd";
    bool m_plain = false;
    std::uint32_t m_dataOffset = 16384;
    std::optional<std::uint32_t> m_sizeWord;
    std::uint32_t m_encoding = 1;
    std::uint32_t m_rate = 8000;
    std::uint32_t m_channels = 1;
    std::vector<std::string> m_labels;
    std::vector<std::string> m_values;
    std::optional<std::uint32_t> m_extendedSize;
    std::vector<entry> m_entries;
    std::string m_stale;
    std::vector<std::uint8_t> m_audio;
    std::optional<std::uint32_t> m_checksum;
    std::optional<std::size_t> m_fileLength;
};

/// Big- and little-endian words of a file image, for checking written files.
std::uint32_t be32At(const std::vector<std::uint8_t> &file, std::size_t offset);
std::uint32_t le32At(const std::vector<std::uint8_t> &file, std::size_t offset);
/// Text of a physical string of `width` bytes at `offset`.
std::string textAt(const std::vector<std::uint8_t> &file, std::size_t offset, std::size_t width);
std::vector<std::uint8_t> readFileBytes(const std::filesystem::path &path);
/// Audio bytes that differ from block to block, so a misplaced copy shows.
std::vector<std::uint8_t> audioPattern(std::size_t length, unsigned seed = 1);

} // namespace testsupport
