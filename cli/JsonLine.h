#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

/// Builds one JSON object with its keys in insertion order and writes it as a
/// single line (JSON Lines). Strings are written as UTF-8; bytes that are not
/// valid UTF-8 become U+FFFD so the output always parses.
class JsonLine {
public:
    // One record's line mostly fits without growing.
    JsonLine() { m_text.reserve(512); }

    JsonLine &add(std::string_view key, std::string_view value);
    JsonLine &add(std::string_view key, const char *value) { return add(key, std::string_view(value)); }
    JsonLine &add(std::string_view key, const std::string &value) { return add(key, std::string_view(value)); }
    JsonLine &add(std::string_view key, bool value);
    JsonLine &add(std::string_view key, std::int64_t value);
    JsonLine &add(std::string_view key, int value) { return add(key, static_cast<std::int64_t>(value)); }
    JsonLine &add(std::string_view key, unsigned value) { return add(key, static_cast<std::int64_t>(value)); }
    JsonLine &add(std::string_view key, double value);
    JsonLine &add(std::string_view key, const std::vector<std::string> &values);
    /// Text held as UTF-16, written as UTF-8: ASCII text without a copy.
    JsonLine &add(std::string_view key, QStringView value);
    JsonLine &add(std::string_view key, const QString &value) { return add(key, QStringView(value)); }
    /// A file name held as localpath text, written as its bytes: ASCII without a copy.
    JsonLine &addFileName(std::string_view key, QStringView path);
    JsonLine &addNull(std::string_view key);

    /// Adds the value, or null when it is empty.
    template <typename T>
    JsonLine &add(std::string_view key, const std::optional<T> &value)
    {
        return value ? add(key, *value) : addNull(key);
    }

    std::string str() const { return m_text + '}'; }
    /// Writes the object and a newline.
    void writeTo(std::ostream &out) const;

    static std::string quote(std::string_view text);

private:
    void key(std::string_view name);
    std::string m_text = "{";
};

} // namespace cli
