/*
 * Builds a logger recording's bytes independently of the library. The layout is six big-endian .au
 * words at 0 and, unless the file is plain, 25 label and value slots from 24 laid out by kRows.
 * The checksum follows at 1020, little-endian extended-header entries start at 1024, and the audio
 * lies at the data offset. The setters only store choices in members, many of them optional
 * overrides; bytes() turns them into one image in a fixed order, so a later setter call wins, and
 * writeTo saves that image. labelOffset, width and entrySize use the same table and rounding so
 * tests can locate any field, and the free functions read words and text back from an image.
 */
#include "XavFixture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testsupport {

namespace {

// One row per header slot: the short label that addresses it, its colon form, and the value's byte
// width after the 8-byte label. The widths plus 8 per label add up to 996, so the slots fill
// 24..1019 and end exactly at the checksum word.
struct slotRow {
    std::string_view name;
    std::string_view colonLabel;
    std::size_t width;
};

// Logger header layout, written out by hand: each slot is an 8-byte label
// and its value, starting at 24 after the six .au words.
constexpr std::array<slotRow, 25> kRows { {
    { "SIG", "SIG    :", 8 },
    { "FILE", "FILE   :", 256 },
    { "CHANNEL", "CHANNEL:", 32 },
    { "DATE", "DATE   :", 12 },
    { "TIME", "TIME   :", 8 },
    { "TIMEZONE", "TIME ZN:", 4 },
    { "HOST", "HOST   :", 16 },
    { "HOSTDES", "DESCR  :", 32 },
    { "CODEC", "CODEC  :", 12 },
    { "ALC", "ALC    :", 8 },
    { "ESF", "ESF    :", 16 },
    { "RES", "RES    :", 4 },
    { "FRAMING", "FRAMING:", 4 },
    { "SWITCH", "SWITCH :", 32 },
    { "MODDATE", "MODDATE:", 16 },
    { "DTMFDEC", "DTMFDEC:", 4 },
    { "CIDDEC", "CIDDEC :", 4 },
    { "DIR", "DIR    :", 4 },
    { "NUMBER", "NUMBER :", 32 },
    { "TIMEOUT", "TIMEOUT:", 4 },
    { "MODEL", "MODEL  :", 16 },
    { "SERIAL", "SERIAL :", 16 },
    { "PHYSCHN", "PHYSCHN:", 4 },
    { "EXTEND", "EXTEND :", 4 },
    { "NOTES", "NOTES  :", 248 },
} };

// Linear search by short name. An unknown name throws std::invalid_argument, so a misspelt slot in
// a test fails instead of writing somewhere wrong.
std::size_t rowIndex(std::string_view slot)
{
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        if (kRows[i].name == slot)
            return i;
    }
    throw std::invalid_argument("unknown slot " + std::string(slot));
}

// There is no bounds check here or in putLE: the caller must have sized b to at least at + 4
// bytes.
void putBE(std::vector<std::uint8_t> &b, std::size_t at, std::uint32_t v)
{
    b[at] = std::uint8_t(v >> 24);
    b[at + 1] = std::uint8_t(v >> 16);
    b[at + 2] = std::uint8_t(v >> 8);
    b[at + 3] = std::uint8_t(v);
}

void putLE(std::vector<std::uint8_t> &b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = std::uint8_t(v >> (8 * i));
}

// Zero-fills the whole field first, then copies at most width bytes. A shorter text therefore ends
// in zero bytes, a text of the full width has no terminator, and a longer one is cut.
void putText(std::vector<std::uint8_t> &b, std::size_t at, std::size_t width, std::string_view text)
{
    const std::size_t n = std::min(width, text.size());
    std::fill(b.begin() + at, b.begin() + at + width, 0);
    std::copy(text.begin(), text.begin() + n, b.begin() + at);
}

} // namespace

XavFixture::XavFixture()
{
    // Both vectors are indexed by row, so they are sized before labels() and value() write into
    // them.
    m_labels.resize(kRows.size());
    m_values.resize(kRows.size());
    labels(labelForm::shortForm);
    value("SIG", "XAV2.0");
    value("DATE", "20240115");
    value("TIME", "083000");
    value("TIMEZONE", "UNK");
    value("RES", "8");
    value("MODDATE", "20240115 083000");
    value("DTMFDEC", "No");
    value("CIDDEC", "No");
    value("TIMEOUT", "0");
    value("PHYSCHN", "1");
}

XavFixture &XavFixture::magic(std::string_view fourBytes)
{
    // Cut to four bytes and padded with zero bytes, so "ab" stores 'a', 'b', 0, 0 and the
    // following .au words keep their offsets.
    m_magic = std::string(fourBytes.substr(0, 4));
    m_magic.resize(4, '\0');
    return *this;
}

XavFixture &XavFixture::plain()
{
    m_plain = true;
    // A plain file's audio starts right after the six words. A dataOffset() call made afterwards
    // still overrides this.
    m_dataOffset = 24;
    return *this;
}

XavFixture &XavFixture::dataOffset(std::uint32_t offset)
{
    m_dataOffset = offset;
    return *this;
}

XavFixture &XavFixture::sizeWord(std::uint32_t word)
{
    m_sizeWord = word;
    return *this;
}

XavFixture &XavFixture::sampleEncoding(std::uint32_t v)
{
    m_encoding = v;
    return *this;
}

XavFixture &XavFixture::sampleRate(std::uint32_t v)
{
    m_rate = v;
    return *this;
}

XavFixture &XavFixture::numChannels(std::uint32_t v)
{
    m_channels = v;
    return *this;
}

XavFixture &XavFixture::labels(labelForm form)
{
    for (std::size_t i = 0; i < kRows.size(); ++i)
        m_labels[i] = std::string(form == labelForm::colonForm ? kRows[i].colonLabel : kRows[i].name);
    // The binary slot's short form is the one with the colon.
    m_labels[rowIndex("EXTEND")] = "EXTEND :";
    return *this;
}

XavFixture &XavFixture::label(std::string_view slot, std::string_view bytes)
{
    m_labels[rowIndex(slot)] = std::string(bytes);
    return *this;
}

XavFixture &XavFixture::value(std::string_view slot, std::string_view text)
{
    m_values[rowIndex(slot)] = std::string(text);
    return *this;
}

XavFixture &XavFixture::extendedSize(std::uint32_t e)
{
    m_extendedSize = e;
    return *this;
}

XavFixture &XavFixture::addEntry(const entry &e)
{
    m_entries.push_back(e);
    return *this;
}

XavFixture &XavFixture::addEntry(std::string_view key, std::string_view value, std::string_view tag)
{
    entry e;
    e.key = key;
    e.value = value;
    e.tag = tag;
    return addEntry(e);
}

XavFixture &XavFixture::addOversizeEntry(
    std::string_view key, std::string_view value, std::uint32_t declaredLength)
{
    entry e;
    e.key = key;
    e.value = value;
    e.valueLength = declaredLength;
    return addEntry(e);
}

XavFixture &XavFixture::staleBytes(std::string_view bytes)
{
    m_stale = bytes;
    return *this;
}

XavFixture &XavFixture::audio(std::vector<std::uint8_t> bytes)
{
    m_audio = std::move(bytes);
    return *this;
}

XavFixture &XavFixture::audio(std::size_t length, std::uint8_t fill)
{
    m_audio.assign(length, fill);
    return *this;
}

XavFixture &XavFixture::checksum(std::uint32_t value)
{
    m_checksum = value;
    return *this;
}

XavFixture &XavFixture::fileLength(std::size_t length)
{
    m_fileLength = length;
    return *this;
}

std::uint32_t XavFixture::entrySize(std::size_t n)
{
    // Rounds the 32-byte entry head plus the value up to a multiple of 1024: n 0 or 992 gives
    // 1024, and n 993 gives 2048.
    return std::uint32_t((n + 32 + 1023) / 1024 * 1024);
}

std::size_t XavFixture::labelOffset(std::string_view slot)
{
    // Adds 8 label bytes plus the width of every earlier slot: "FILE" lies at 24 + 8 + 8 = 40,
    // "EXTEND" at 752 and "NOTES" at 764.
    std::size_t at = 24;
    for (std::size_t i = 0; i < rowIndex(slot); ++i)
        at += 8 + kRows[i].width;
    return at;
}

std::size_t XavFixture::width(std::string_view slot)
{
    return kRows[rowIndex(slot)].width;
}

std::uint32_t XavFixture::headerChecksum(const std::vector<std::uint8_t> &file)
{
    std::uint32_t sum = 0;
    // Bytes 1020..1023 hold the checksum itself and are left out. A shorter file is summed only as
    // far as it goes.
    for (std::size_t i = 0; i < 1020 && i < file.size(); ++i)
        sum += file[i];
    return sum;
}

std::vector<std::uint8_t> XavFixture::bytes() const
{
    // The file reaches as far as the bytes actually placed; a length word may
    // point anywhere.
    std::size_t headerEnd = 24;
    if (!m_plain) {
        // This first pass only sizes the buffer. Each entry needs room for its 32-byte head and
        // its value even when a given length word is smaller, and the next entry starts where the
        // length word plus 4 points.
        std::size_t p = 1024;
        headerEnd = 1024;
        for (const entry &e : m_entries) {
            headerEnd = std::max(headerEnd, p + 32 + e.value.size());
            p += e.lengthWord ? std::size_t(*e.lengthWord) + 4 : entrySize(e.value.size());
        }
        if (!m_stale.empty())
            headerEnd = std::max(headerEnd, p + m_stale.size());
    }
    const std::size_t audioStart = m_dataOffset;
    // Zero-filled, and long enough for both the header area and the audio at its offset.
    std::vector<std::uint8_t> b(std::max(headerEnd, audioStart + m_audio.size()), 0);

    std::copy(m_magic.begin(), m_magic.end(), b.begin());
    putBE(b, 4, m_dataOffset);
    putBE(b, 8, m_sizeWord ? *m_sizeWord : std::uint32_t(m_audio.size()));
    putBE(b, 12, m_encoding);
    putBE(b, 16, m_rate);
    putBE(b, 20, m_channels);

    if (!m_plain) {
        std::uint32_t e = 0;
        std::size_t p = 1024;
        for (const entry &en : m_entries) {
            // Stops at the first entry whose head and value would run past the buffer.
            if (p + 32 + en.value.size() > b.size())
                break;
            // Entry head: little-endian length word at p, tag at p + 4, key at p + 12, value
            // length at p + 28, and value bytes from p + 32. The next entry begins length + 4
            // bytes on, and e sums these steps as the default EXTEND word.
            const std::uint32_t length = en.lengthWord ? *en.lengthWord : entrySize(en.value.size()) - 4;
            putLE(b, p, length);
            putText(b, p + 4, 8, en.tag);
            putText(b, p + 12, 16, en.key);
            putLE(b, p + 28, en.valueLength ? *en.valueLength : std::uint32_t(en.value.size()));
            std::copy(en.value.begin(), en.value.end(), b.begin() + p + 32);
            p += std::size_t(length) + 4;
            e += length + 4;
        }
        if (!m_stale.empty() && p + m_stale.size() <= b.size())
            std::copy(m_stale.begin(), m_stale.end(), b.begin() + p);

        // Slots are written after the entries and before the checksum, so the checksum covers the
        // final label and value bytes.
        for (std::size_t i = 0; i < kRows.size(); ++i) {
            const std::size_t at = labelOffset(kRows[i].name);
            putText(b, at, 8, m_labels[i]);
            if (kRows[i].name == "EXTEND")
                putLE(b, at + 8, m_extendedSize ? *m_extendedSize : e);
            else
                putText(b, at + 8, kRows[i].width, m_values[i]);
        }
        // The checksum is taken over the image as it stands, before the audio is copied in.
        putLE(b, 1020, m_checksum ? *m_checksum : headerChecksum(b));
    }
    // Audio last: an offset inside the header region overwrites it, as in a real file.
    std::copy(m_audio.begin(), m_audio.end(), b.begin() + audioStart);
    // A shorter length cuts the image, and a longer one pads it with zero bytes.
    if (m_fileLength)
        b.resize(*m_fileLength);
    return b;
}

void XavFixture::writeTo(const std::filesystem::path &path) const
{
    const auto b = bytes();
    // trunc replaces an existing file. A failed open and a failed write both leave the stream
    // failed and throw.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(b.data()), std::streamsize(b.size()));
    if (!out)
        throw std::runtime_error("cannot write fixture " + path.string());
}

// at() makes an offset past the end throw std::out_of_range instead of reading beyond the image;
// le32At does the same.
std::uint32_t be32At(const std::vector<std::uint8_t> &file, std::size_t offset)
{
    return (std::uint32_t(file.at(offset)) << 24) | (std::uint32_t(file.at(offset + 1)) << 16)
        | (std::uint32_t(file.at(offset + 2)) << 8) | std::uint32_t(file.at(offset + 3));
}

std::uint32_t le32At(const std::vector<std::uint8_t> &file, std::size_t offset)
{
    return std::uint32_t(file.at(offset)) | (std::uint32_t(file.at(offset + 1)) << 8)
        | (std::uint32_t(file.at(offset + 2)) << 16) | (std::uint32_t(file.at(offset + 3)) << 24);
}

std::string textAt(const std::vector<std::uint8_t> &file, std::size_t offset, std::size_t width)
{
    std::string out;
    // Stops at the first zero byte or after width bytes. Reaching the image's end before either of
    // these throws std::out_of_range.
    for (std::size_t i = 0; i < width && file.at(offset + i) != 0; ++i)
        out += char(file[offset + i]);
    return out;
}

std::vector<std::uint8_t> readFileBytes(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    // Only a failed open throws; the whole stream is then read as bytes.
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::uint8_t> audioPattern(std::size_t length, unsigned seed)
{
    std::vector<std::uint8_t> a(length);
    // 131 is odd, so every value within one 256-byte block differs, and the i >> 8 term shifts
    // each block by one. Seed 1 gives 17, 148, 23 at i 0, 1, 2.
    for (std::size_t i = 0; i < length; ++i)
        a[i] = std::uint8_t((i * 131 + seed * 17 + (i >> 8)) & 0xFF);
    return a;
}

} // namespace testsupport
