/*
 * Turns INI text into sections and back. splitLines cuts the text into lines, and parse routes
 * each line to a new header, the leading lines or the current section. text writes everything out
 * again. Section lookups are linear and ASCII case-insensitive, returning the first match.
 */
#include "CfgFileSnapshot.h"

#include "ConfigurationExceptions.h"

#include <algorithm>
#include <istream>
#include <iterator>

namespace {

std::vector<std::string> splitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        // CR LF counts as one line end, and a lone CR or LF as one each: "a\r\nb\rc" gives a, b,
        // c. A final line end adds no empty line.
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

} // namespace

const C_CfgFileSection *C_CfgFileSnapshot::findSection(const std::string &name) const
{
    const auto it = std::ranges::find_if(m_sections,
        [&](const C_CfgFileSection &section) { return equalsIgnoringCase(section.name(), name); });
    return it == m_sections.end() ? nullptr : &*it;
}

C_CfgFileSection &C_CfgFileSnapshot::getSection(const std::string &name, bool create)
{
    for (C_CfgFileSection &section : m_sections) {
        if (equalsIgnoringCase(section.name(), name))
            return section;
    }
    if (!create)
        throw Configuration::SectionNotFoundError(name);
    // A deque keeps references to earlier sections valid when a new one is appended.
    return m_sections.emplace_back(name);
}

const C_CfgFileSection &C_CfgFileSnapshot::getSection(const std::string &name) const
{
    if (const C_CfgFileSection *section = findSection(name))
        return *section;
    throw Configuration::SectionNotFoundError(name);
}

void C_CfgFileSnapshot::parse(std::string_view text)
{
    // Parsing into locals and moving them in only at the end leaves the old contents untouched
    // when a line throws.
    std::deque<C_CfgFileSection> sections;
    std::vector<std::string> leadingLines;
    for (std::string &line : splitLines(text)) {
        // Any line opening with '[' starts a new section, even in the middle of one. Lines before
        // the first header are never checked for syntax.
        if (!line.empty() && line.front() == '[')
            sections.emplace_back(ParseSectionHeader(line));
        else if (sections.empty())
            leadingLines.push_back(std::move(line));
        else
            sections.back().ParseAndInsertKeyValue(line);
    }
    m_sections = std::move(sections);
    m_leadingLines = std::move(leadingLines);
}

void C_CfgFileSnapshot::read(std::istream &in)
{
    const std::string text { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    parse(text);
}

std::string C_CfgFileSnapshot::text() const
{
    static constexpr std::string_view kLineEnd = "\r\n";
    std::string out;
    for (const std::string &line : m_leadingLines)
        out.append(line).append(kLineEnd);
    for (const C_CfgFileSection &section : m_sections) {
        out.append("[").append(section.name()).append("]").append(kLineEnd);
        for (const C_CfgFileSection::Entry &entry : section.entries()) {
            // A key-value entry is written as key=value, so "a = b" comes back as "a= b". Verbatim
            // lines are written as they were read.
            out.append(entry.key);
            if (entry.isKeyValue)
                out.append("=").append(entry.value);
            out.append(kLineEnd);
        }
    }
    return out;
}
