#pragma once

#include <string>
#include <vector>

/// One section of an INI file: its name as written between the brackets and
/// its lines in file order. Keys are matched without regard to ASCII case.
class C_CfgFileSection {
public:
    /// A key-value line, or a line kept verbatim (comment, blank line) whose
    /// key is the whole line.
    struct Entry {
        std::string key;
        std::string value;
        bool isKeyValue = false;

        bool operator==(const Entry &) const = default;
    };

    explicit C_CfgFileSection(std::string name);

    const std::string &name() const noexcept { return m_name; }
    const std::vector<Entry> &entries() const noexcept { return m_entries; }

    /// The value of the first key-value entry named `key`; throws
    /// Configuration::KeyNotFoundError when there is none.
    const std::string &getValue(const std::string &key) const;
    /// The value of `key`, or `defaultValue` when it is missing.
    std::string getValue(const std::string &key, const std::string &defaultValue) const;
    bool hasKey(const std::string &key) const;

    /// Replaces the value of the first entry named `key`, or appends a new
    /// entry at the end of the section.
    void setValue(const std::string &key, const std::string &value);

    /// Adds one line of the file (without its line end) to the section: blank
    /// lines and lines beginning with '#', '/' or ';' verbatim, anything else
    /// as key=value. Throws Configuration::SyntaxError for a line without '='.
    void ParseAndInsertKeyValue(const std::string &line);

private:
    /// Index of the first key-value entry named `key`, or the entry count.
    std::size_t find(const std::string &key) const;

    std::string m_name;
    std::vector<Entry> m_entries;
};

/// The name in a section header line: the text between the leading '[' and
/// the first ']', untrimmed. Throws Configuration::SyntaxError when the line
/// does not begin with '[' or holds no ']'.
std::string ParseSectionHeader(const std::string &line);

/// ASCII case-insensitive equality, as sections and keys are matched.
bool equalsIgnoringCase(const std::string &a, const std::string &b);
