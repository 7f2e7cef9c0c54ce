/*
 * Converts between path bytes and QString without loss. fromBytes decodes strict UTF-8 and carries
 * each byte that fails to decode as a lone surrogate at 0xDC00 plus the byte. toBytes re-encodes
 * UTF-8 and turns those escapes back into their bytes. The filesystem queries and fileUrl all go
 * through toBytes, so an escaped name reaches the system as its original bytes.
 */
#include "LocalPath.h"

#include <QByteArray>

#include <filesystem>
#include <system_error>

namespace localpath {

namespace {

// Escaped bytes are always 0x80 or above, because every byte below 0x80 decodes as ASCII, so
// escapes fall in 0xDC80..0xDCFF.
constexpr char16_t kEscapeBase = 0xDC00;

// Decodes one sequence at s[i] into codePoint and returns its length. It returns 0 for a bad lead
// byte, a truncated sequence, a bad continuation byte, an overlong form, a surrogate or a value
// past 0x10FFFF. For example, 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9 with length 2, while 0xC0
// 0x80 gives 0 because it is overlong.
std::size_t decodeSequence(std::string_view s, std::size_t i, char32_t &codePoint)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        minimum = 0x80;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        minimum = 0x800;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        minimum = 0x10000;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    // Checked before any continuation byte is read, so a sequence cut off at the end of the input
    // is escaped byte by byte rather than read past the end.
    if (i + length > s.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (byte(k) & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

std::size_t validUtf8Length(std::string_view bytes, std::size_t i)
{
    char32_t ignored = 0;
    return decodeSequence(bytes, i, ignored);
}

namespace {

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

QString fromBytes(std::string_view bytes)
{
    QString text;
    text.reserve(qsizetype(bytes.size()));
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        const std::size_t length = decodeSequence(bytes, i, c);
        if (length == 0) {
            // A lone lead byte 0xE9, for example, becomes U+DCE9.
            text += QChar(char16_t(kEscapeBase + static_cast<unsigned char>(bytes[i])));
            ++i;
            continue;
        }
        // Code points above 0xFFFF need a surrogate pair in QString.
        if (c < 0x10000) {
            text += QChar(char16_t(c));
        } else {
            text += QChar(QChar::highSurrogate(c));
            text += QChar(QChar::lowSurrogate(c));
        }
        i += length;
    }
    return text;
}

std::string toBytes(QStringView path)
{
    std::string bytes;
    bytes.reserve(std::size_t(path.size()));
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        // A well-formed pair stands for a real code point and is re-encoded as four UTF-8 bytes.
        if (QChar::isHighSurrogate(unit) && i + 1 < path.size() && QChar::isLowSurrogate(path[i + 1].unicode())) {
            appendUtf8(bytes, QChar::surrogateToUcs4(unit, path[i + 1].unicode()));
            ++i;
        } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
            bytes += char(unit - kEscapeBase);
        } else if (QChar::isSurrogate(unit)) {
            appendUtf8(bytes, 0xFFFD);
        } else {
            appendUtf8(bytes, unit);
        }
    }
    return bytes;
}

bool exists(QStringView path)
{
    std::error_code error;
    // The error_code overloads keep failures from throwing; a path that cannot be examined reads
    // as absent.
    return std::filesystem::exists(toBytes(path), error);
}

bool isFile(QStringView path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(toBytes(path), error);
}

QUrl fileUrl(QStringView path)
{
    const std::string bytes = toBytes(path);
    // Percent-encodes every byte except unreserved characters and slash, so bytes that are not
    // UTF-8 survive in the URL.
    return QUrl::fromEncoded(
        "file://" + QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())).toPercentEncoding("/"),
        QUrl::StrictMode);
}

} // namespace localpath
