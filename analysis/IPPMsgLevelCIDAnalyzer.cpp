/*
 * Checks and parses caller-ID messages as the byte-level decoder hands over each byte. onByte
 * first asks for nine bytes, then, once the length byte is in, for length + 3 (type, length, body,
 * checksum). It keeps a running byte sum and, at the checksum byte, parses the body as SDMF or
 * MDMF only when the sum is 0 modulo 256. Parsed fields and the validity flag persist until the
 * next setInput. Any error it sets makes the byte-level decoder search for a new mark run.
 */
#include "IPPMsgLevelCIDAnalyzer.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kSdmf = 0x04;
constexpr std::uint8_t kMdmf = 0x80;
constexpr int kSdmfDateTimeLength = 8;
constexpr int kLengthBeforeTypeIsKnown = 9;

enum MdmfParameter : std::uint8_t {
    kDateTime = 1,
    kNumber = 2,
    kDialableNumber = 3,
    kNumberAbsence = 4,
    kName = 7,
    kNameAbsence = 8,
};

} // namespace

void IPPMsgLevelCIDAnalyzer::setInput(const float *samples, std::int64_t count)
{
    IPPByteLevelCIDAnalyzer::setInput(samples, count);
    m_checksum = 0;
    m_valid = false;
    m_dateTime.clear();
    m_number.clear();
    m_name.clear();
    m_numberAbsence.clear();
    m_nameAbsence.clear();
}

int IPPMsgLevelCIDAnalyzer::onByte(int index)
{
    const auto &received = bytes();
    const std::uint8_t type = received[0];
    if (type != kSdmf && type != kMdmf) {
        setError(kCidUnknownMessageType);
        return 0;
    }
    const std::uint8_t byte = received[static_cast<std::size_t>(index)];
    if (index == 0) {
        m_checksum = type;
        // Any total above two keeps characters coming until the length byte at index 1 gives the
        // real one.
        return kLengthBeforeTypeIsKnown;
    }
    const int length = received[1];
    // With length 10 the checksum is byte 12 and the message holds 13 bytes; it passes when type,
    // length, body and checksum sum to 0 modulo 256.
    if (index == length + 2) {
        // A corrupt message must not reach the recordings: its body is only
        // read when the checksum holds, and the search starts over otherwise.
        if (static_cast<std::uint8_t>(m_checksum + byte) != 0)
            setError(kCidChecksumMismatch);
        else
            parseBody(type, received.data() + 2, length);
        return length + 3;
    }
    m_checksum = static_cast<std::uint8_t>(m_checksum + byte);
    return length + 3;
}

void IPPMsgLevelCIDAnalyzer::parseBody(std::uint8_t type, const std::uint8_t *body, int length)
{
    if (type == kSdmf)
        parseSdmf(body, length);
    else
        parseMdmf(body, length);
}

void IPPMsgLevelCIDAnalyzer::parseSdmf(const std::uint8_t *body, int length)
{
    // The body must hold the eight date-time bytes and at least one more.
    if (length <= kSdmfDateTimeLength) {
        setError(kCidSdmfTooShort);
        return;
    }
    m_dateTime.set(body, kSdmfDateTimeLength);
    // The date-time stays stored even when a non-digit leaves the message invalid.
    if (!std::all_of(body, body + kSdmfDateTimeLength, [](std::uint8_t c) { return c >= '0' && c <= '9'; }))
        return;
    const std::uint8_t *rest = body + kSdmfDateTimeLength;
    const int restLength = length - kSdmfDateTimeLength;
    // A single byte after the date-time is taken as the reason the number is absent.
    if (restLength == 1) {
        m_numberAbsence.set(rest, 1);
        m_valid = true;
        return;
    }
    m_number.set(rest, static_cast<std::size_t>(restLength));
    // Control characters and bytes from 0x80 up are no part of a number.
    m_valid = std::all_of(rest, rest + restLength, [](std::uint8_t c) { return c >= 32 && c < 0x80; });
}

void IPPMsgLevelCIDAnalyzer::parseMdmf(const std::uint8_t *body, int length)
{
    int i = 0;
    int lastLength = -1;
    // A zero-length parameter ends the walk and the bytes after it are not read. Example: body {2,
    // 3, '5', '5', '5'} stores the number "555" and stops at i = 5.
    while (i < length && lastLength != 0) {
        // The length byte of a type at the end is the checksum byte, which
        // is always stored; the check below then rejects it.
        const int m = body[i + 1];
        if (i + 2 + m > length) {
            setError(kCidParameterTooLong);
            return;
        }
        const std::uint8_t *value = body + i + 2;
        const auto size = static_cast<std::size_t>(m);
        switch (body[i]) {
        case kDateTime:
            m_dateTime.set(value, size);
            break;
        case kNumber:
        // Both number kinds fill the same field, so a later one replaces an earlier one.
        case kDialableNumber:
            m_number.set(value, size);
            break;
        case kNumberAbsence:
            m_numberAbsence.set(value, size);
            break;
        case kName:
            m_name.set(value, size);
            break;
        case kNameAbsence:
            m_nameAbsence.set(value, size);
            break;
        default:
            // The walk ends here with m_valid still false.
            setError(kCidUnknownParameter);
            return;
        }
        lastLength = m;
        i += 2 + m;
    }
    m_valid = true;
}
