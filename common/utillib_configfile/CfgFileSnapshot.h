#pragma once

#include "CfgFileSection.h"

#include <deque>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

/// The parsed contents of an INI file: its sections in file order. Lines
/// before the first section header are kept verbatim, apart from any section,
/// and written back in front of the first one.
class C_CfgFileSnapshot {
public:
    C_CfgFileSnapshot() = default;
    virtual ~C_CfgFileSnapshot() = default;

    /// The first section named `name` (ignoring ASCII case). When there is
    /// none, appends an empty one if `create`, else throws
    /// Configuration::SectionNotFoundError. References stay valid while the
    /// snapshot lives and is not reloaded.
    C_CfgFileSection &getSection(const std::string &name, bool create = false);
    const C_CfgFileSection &getSection(const std::string &name) const;

    const std::deque<C_CfgFileSection> &sections() const noexcept { return m_sections; }
    const std::vector<std::string> &leadingLines() const noexcept { return m_leadingLines; }

    /// Replaces the contents with the parsed text (CR LF, LF and CR line ends).
    /// Throws Configuration::SyntaxError and then keeps the old contents.
    void parse(std::string_view text);
    /// Reads `in` to its end and parses it.
    void read(std::istream &in);
    /// The contents as file text, every line ending in CR LF.
    std::string text() const;

protected:
    const C_CfgFileSection *findSection(const std::string &name) const;

private:
    std::deque<C_CfgFileSection> m_sections;
    std::vector<std::string> m_leadingLines;
};
