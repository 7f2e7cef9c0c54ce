/*
 * Converts extended header values between text and stored bytes, and reads and builds the entries
 * that follow byte 1024 of a recording. Each entry is a 32-byte head followed by the value. The
 * head holds a little-endian length word, an 8-byte version tag, a 16-byte key and a little-endian
 * value length. The length word counts the entry's bytes after itself, so the next entry starts
 * length + 4 bytes further on. readEntries walks the entries through the caller's readAt function,
 * and entryBytes builds one.
 */
#include "auExtended.h"

#include "auFormat.h"

#include <algorithm>
#include <unordered_map>

namespace au::xavex {

namespace {

std::string_view upToZero(std::string_view stored)
{
    // Text values are stored with a zero byte appended, so anything after the first zero is
    // ignored; with no zero the whole value is the text.
    const auto zero = stored.find('\0');
    return zero == std::string_view::npos ? stored : stored.substr(0, zero);
}

std::string escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 1);
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A trailing lone backslash is dropped. Any escaped character other than n or r stands for
        // itself, so "\\\\" gives one backslash.
        if (++i == text.size())
            break;
        out += text[i] == 'n' ? '\n' : text[i] == 'r' ? '\r' : text[i];
    }
    return out;
}

} // namespace

std::string encode(encoding coding, std::string_view text)
{
    switch (coding) {
    case encoding::rawBytes:
        return std::string(text);
    case encoding::plainText:
        return std::string(text) + '\0';
    case encoding::noneRuleText:
        // "None" is stored as empty, and decode also turns a stored "None" into empty, so both
        // read back as empty text.
        return (text == "None" ? std::string() : std::string(text)) + '\0';
    case encoding::escapedText:
        return escape(text) + '\0';
    }
    return {};
}

std::string decode(encoding coding, std::string_view stored)
{
    switch (coding) {
    case encoding::rawBytes:
        return std::string(stored);
    case encoding::plainText:
        return std::string(upToZero(stored));
    case encoding::noneRuleText: {
        const std::string_view text = upToZero(stored);
        return text == "None" ? std::string() : std::string(text);
    }
    case encoding::escapedText:
        return unescape(upToZero(stored));
    }
    return {};
}

std::int64_t entrySize(std::size_t valueLength)
{
    // The smallest multiple of 1024 that holds the 32-byte head plus the value: 992 bytes give
    // (992 + 1055) / 1024 * 1024 = 1024, and 993 bytes give 2048.
    return std::int64_t(valueLength + 1055) / 1024 * 1024;
}

bool readEntries(const readAt &read, std::int64_t extendedSize, std::int64_t dataOffset, const entrySink &sink)
{
    bool ok = true;
    const std::int64_t end = std::min(kAreaStart + extendedSize, dataOffset);
    // An area shorter than five bytes holds no entries and still counts as ok.
    if (end < kAreaStart + 5)
        return ok;
    std::int64_t p = kAreaStart;
    for (;;) {
        std::uint8_t head[kEntryHeaderSize] = {};
        // The head starts zeroed, so a read past the end of the file leaves a length of 0 and ends
        // the walk.
        read(p, reinterpret_cast<char *>(head), sizeof head);
        const std::uint32_t length = getLE32(head);
        if (length == 0)
            break;
        std::string key = readPhysical(head + 12, 16);
        std::int64_t n = getLE32(head + 28);
        // A value length larger than the entry can hold is cut to length - 28, the bytes after the
        // head. Only the caller-ID name key is let through without reporting failure.
        if (std::int64_t(length) + 4 < n + std::int64_t(kEntryHeaderSize)) {
            n = std::max<std::int64_t>(std::int64_t(length) - 28, 0);
            if (key != cidName::key)
                ok = false;
        }
        // A value reaching past the area is cut there: nothing beyond it is read.
        n = std::clamp<std::int64_t>(n, 0, std::max<std::int64_t>(end - (p + 32), 0));
        std::string value(std::size_t(n), '\0');
        if (n > 0) {
            const std::size_t got = read(p + 32, value.data(), value.size());
            value.resize(got);
        }
        sink(std::move(key), std::move(value));
        // The walk moves by the entry's own length word and stops once fewer than five bytes of
        // the area remain after the next position.
        p += std::int64_t(length) + 4;
        if (p + 4 >= end)
            break;
    }
    return ok;
}

readResult readEntries(const readAt &read, std::int64_t extendedSize, std::int64_t dataOffset)
{
    readResult result;
    std::unordered_map<std::string, std::size_t> firstPlace;
    result.ok = readEntries(read, extendedSize, dataOffset, [&](std::string key, std::string value) {
        // try_emplace only inserts a new key, remembering its index in entries; a repeated key
        // overwrites the value at that first index.
        const auto [known, added] = firstPlace.try_emplace(key, result.entries.size());
        if (added)
            result.entries.emplace_back(std::move(key), std::move(value));
        else
            result.entries[known->second].second = std::move(value);
    });
    return result;
}

std::string entryBytes(std::string_view key, std::string_view value)
{
    std::string out(kEntryHeaderSize + value.size(), '\0');
    auto *bytes = reinterpret_cast<std::uint8_t *>(out.data());
    // The length word excludes itself, so it is S - 4: a 10-byte value gives S = 1024 and the word
    // 1020.
    putLE32(bytes, std::uint32_t(entrySize(value.size()) - 4));
    writePhysical(bytes + 4, 8, kWrittenVersionTag);
    writePhysical(bytes + 12, 16, key);
    putLE32(bytes + 28, std::uint32_t(value.size()));
    std::copy(value.begin(), value.end(), out.begin() + kEntryHeaderSize);
    return out;
}

} // namespace au::xavex
