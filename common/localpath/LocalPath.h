#pragma once

#include <QString>
#include <QUrl>

#include <string>
#include <string_view>

/// File names on Linux are bytes; the program carries them in QString. Names
/// that are not valid UTF-8 (Latin-1 names on a mounted share, say) would lose
/// their bytes in Qt's own conversion, so each byte that is not part of valid
/// UTF-8 travels as a lone low surrogate U+DC80..U+DCFF (the convention other
/// toolkits use for the same problem) and comes back as the same byte.
/// Every path taken from the system or handed to it goes through these two.
namespace localpath {

/// Length of the valid UTF-8 sequence that starts at `bytes[i]`, or 0 when
/// there is none (overlong forms, surrogates and values past U+10FFFF are not).
std::size_t validUtf8Length(std::string_view bytes, std::size_t i);

/// The path's text; invalid UTF-8 bytes become U+DC80 + (byte - 0x80).
QString fromBytes(std::string_view bytes);

/// The path's bytes: UTF-8, with each lone U+DC80..U+DCFF back as its byte.
/// Inverse of `fromBytes` for any input; other lone surrogates become U+FFFD.
std::string toBytes(QStringView path);

/// Whether anything exists at `path`, or a regular file (links followed).
bool exists(QStringView path);
bool isFile(QStringView path);

/// The file: URL of an absolute `path`, its bytes percent-encoded.
QUrl fileUrl(QStringView path);

} // namespace localpath
