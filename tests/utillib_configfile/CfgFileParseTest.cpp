/*
 * Tests C_CfgFileSnapshot, which splits ini text into the lines before the first section and then
 * sections of entries. Each entry is either a key-value pair or a verbatim line. Parameterised
 * cases run text through parse and compare a one-line rendering from describe. Other tests cover
 * syntax errors and their messages, case-insensitive lookup, updates through getSection and
 * setValue, and the CRLF text written back. A failed parse keeps the snapshot's earlier contents.
 */
#include "CfgFileSnapshot.h"
#include "ConfigurationExceptions.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// "L:" leading line, "[name]" section, "K:key=value" key-value entry, "V:line" verbatim entry.
std::string describe(const C_CfgFileSnapshot &snapshot)
{
    std::string out;
    for (const std::string &line : snapshot.leadingLines())
        out += "L:" + line + "|";
    for (const C_CfgFileSection &section : snapshot.sections()) {
        out += "[" + section.name() + "]|";
        // A verbatim entry holds its whole line in key, so comments and blank lines come back
        // unchanged.
        for (const auto &entry : section.entries())
            out += entry.isKeyValue ? "K:" + entry.key + "=" + entry.value + "|" : "V:" + entry.key + "|";
    }
    return out;
}

C_CfgFileSnapshot parsed(std::string_view text)
{
    C_CfgFileSnapshot snapshot;
    snapshot.parse(text);
    return snapshot;
}

struct ParseCase {
    const char *name;
    std::string_view text;
    const char *structure;
};

// gtest calls this overload to print a parameter, so a failure names the case instead of dumping
// its text.
void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.name;
}

class ParseTest : public ::testing::TestWithParam<ParseCase> { };

TEST_P(ParseTest, Structure)
{
    EXPECT_EQ(describe(parsed(GetParam().text)), GetParam().structure);
}

// A lone \r, a lone \n and \r\n each end a line, so \r\r\n gives one line and then an empty one.
// Only trailing blanks are trimmed, and the first '=' splits the key from the value. A header name
// is whatever lies between '[' and the first ']', and the rest of that line is ignored.
INSTANTIATE_TEST_SUITE_P(Cases, ParseTest,
    ::testing::Values(ParseCase { "Empty", "", "" },
        ParseCase { "CrLf", "[system]\r\nDTMFStep=300\r\n", "[system]|K:DTMFStep=300|" },
        ParseCase { "MixedLineEnds", "[a]\nk=v\rk2=v2\r\n\r\n[b]\rx=1", "[a]|K:k=v|K:k2=v2|V:|[b]|K:x=1|" },
        ParseCase { "CrCrLfIsTwoLines", "[a]\r\r\nk=v", "[a]|V:|K:k=v|" },
        ParseCase { "NoFinalLineEnd", "[a]\nk=v", "[a]|K:k=v|" },
        ParseCase { "CommentsAndBlanks", "[s]\n; semi\n# hash\n/ slash\n\n \t \n",
            "[s]|V:; semi|V:# hash|V:/ slash|V:|V: \t |" },
        ParseCase {
            "TrailingBlanksTrimmedLeadingKept", "[s]\n  key \t=  value \t \n", "[s]|K:  key=  value|" },
        ParseCase { "FirstEqualsSplits", "[s]\nk=a=b\n=empty key\nnovalue=\n",
            "[s]|K:k=a=b|K:=empty key|K:novalue=|" },
        ParseCase { "HeaderNameUntrimmedRestIgnored", "[ My Sect ] trailing ; text\n[]\n[a]b]\n",
            "[ My Sect ]|[]|[a]|" },
        ParseCase { "HeaderIsAnyLineStartingWithBracket", "[s]\n[t]=1\n", "[s]|[t]|" },
        ParseCase { "LinesBeforeFirstSectionKeptApart", "; logger settings\ntop=1\nnot a pair\n[s]\nk=v\n",
            "L:; logger settings|L:top=1|L:not a pair|[s]|K:k=v|" },
        ParseCase {
            "DuplicateSectionsAndKeysKept", "[s]\nk=1\nK=2\n[S]\nk=3\n", "[s]|K:k=1|K:K=2|[S]|K:k=3|" }),
    [](const auto &info) { return std::string(info.param.name); });

struct SyntaxCase {
    const char *name;
    std::string_view text;
    const char *message;
};

void PrintTo(const SyntaxCase &c, std::ostream *os)
{
    *os << c.name;
}

class SyntaxErrorTest : public ::testing::TestWithParam<SyntaxCase> { };

TEST_P(SyntaxErrorTest, MessageQuotesTheLineAndOldContentsStay)
{
    // The snapshot first holds [keep] with k=v, so the final check shows that a failed parse keeps
    // it.
    C_CfgFileSnapshot snapshot = parsed("[keep]\nk=v\n");
    try {
        snapshot.parse(GetParam().text);
        FAIL() << "parsed";
    } catch (const Configuration::SyntaxError &e) {
        EXPECT_STREQ(e.what(), GetParam().message);
        // The error carries a source location: a file path containing utillib_configfile, a
        // non-empty function name and a positive line.
        EXPECT_NE(std::string(e.location().file_name()).find("utillib_configfile"), std::string::npos);
        EXPECT_NE(std::string(e.location().function_name()), "");
        EXPECT_GT(e.location().line(), 0u);
    }
    EXPECT_EQ(describe(snapshot), "[keep]|K:k=v|");
}

// Only the first character decides what a line is: '  ; note' is neither blank nor a comment, and
// with no '=' it fails as a pair.
INSTANTIATE_TEST_SUITE_P(Cases, SyntaxErrorTest,
    ::testing::Values(SyntaxCase { "NoEquals", "[system]\r\nDTMFStep 300\r\n",
                          "Syntax error. Key-value pair format violated: \"DTMFStep 300\"" },
        SyntaxCase { "IndentedComment", "[s]\n  ; note\n",
            "Syntax error. Key-value pair format violated: \"  ; note\"" },
        SyntaxCase {
            "UnclosedHeader", "[system\nk=v\n", "Syntax error. Section header invalid: \"[system\"" },
        SyntaxCase { "UnclosedLaterHeader", "[a]\n[b\n", "Syntax error. Section header invalid: \"[b\"" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ExceptionTexts, AreExact)
{
    EXPECT_STREQ(Configuration::Exception("anything at all").what(), "anything at all");
    // SyntaxError joins its reason and the quoted line as Syntax error. <reason>: "<line>".
    EXPECT_STREQ(Configuration::SyntaxError("Why", "a line").what(), "Syntax error. Why: \"a line\"");
    EXPECT_STREQ(Configuration::KeyNotFoundError("DTMFStep").what(), "Key not found: DTMFStep");
    EXPECT_STREQ(Configuration::SectionNotFoundError("system").what(), "Section not found: system");

    const Configuration::SectionNotFoundError derived("x");
    const std::exception &base = derived;
    // Through a std::exception reference, a SectionNotFoundError can be cast to both
    // Configuration::Exception and std::runtime_error.
    EXPECT_NE(dynamic_cast<const Configuration::Exception *>(&base), nullptr);
    EXPECT_NE(dynamic_cast<const std::runtime_error *>(&base), nullptr);
}

TEST(Lookup, SectionsAndKeysIgnoreCaseAndTakeTheFirstMatch)
{
    C_CfgFileSnapshot snapshot
        = parsed("[SYSTEM]\ndtmfstep=300\nDTMFSTEP=400\n; DTMFStep=1\n[System]\nDTMFStep=500\n");
    // Lookup ignores case and takes the first matching section and key, while name() keeps the
    // spelling from the file. The commented DTMFStep line is not a key.
    const C_CfgFileSection &section = snapshot.getSection("system");
    EXPECT_EQ(section.name(), "SYSTEM");
    EXPECT_EQ(section.getValue("DTMFStep"), "300");
    EXPECT_EQ(section.getValue("dtmfStep", "default"), "300");
    EXPECT_EQ(section.getValue("Missing", "default"), "default");
    EXPECT_TRUE(section.hasKey("DtMfStEp"));
}

TEST(Lookup, MissingSectionAndKeyThrowTheirErrors)
{
    C_CfgFileSnapshot snapshot = parsed("[a]\n; k=1\nk2=2\n");
    const C_CfgFileSnapshot &constSnapshot = snapshot;
    EXPECT_THROW(constSnapshot.getSection("b"), Configuration::SectionNotFoundError);
    // The non-const getSection without its create flag throws as well and adds no section.
    EXPECT_THROW(snapshot.getSection("b"), Configuration::SectionNotFoundError);
    EXPECT_EQ(snapshot.sections().size(), 1u);
    // '; k=1' is a verbatim line, so k counts as missing.
    try {
        (void)snapshot.getSection("a").getValue("k");
        FAIL() << "a comment counted as a key";
    } catch (const Configuration::KeyNotFoundError &e) {
        EXPECT_STREQ(e.what(), "Key not found: k");
    }
}

TEST(Update, CreateAppendsSectionAndSetValueReplacesOrAppends)
{
    C_CfgFileSnapshot snapshot = parsed("top line\n[a]\nK=1\n; tail comment\n");
    // With true, a missing section is created at the end; 'A' finds the existing a instead of
    // creating one.
    C_CfgFileSection &created = snapshot.getSection("b", true);
    C_CfgFileSection &a = snapshot.getSection("A", true);
    a.setValue("k", "2");
    a.setValue("new", "3");
    created.setValue("x", "y");
    EXPECT_EQ(&snapshot.getSection("B"), &created) << "references stay valid as sections are added";
    // setValue replaces K=1 in place and keeps the key's spelling. It appends new=3 after the
    // section's last entry, which here is the tail comment. text() ends every line with CRLF.
    EXPECT_EQ(snapshot.text(), "top line\r\n[a]\r\nK=2\r\n; tail comment\r\nnew=3\r\n[b]\r\nx=y\r\n");
}

TEST(Serialise, EveryLineEndsInCrLfAndRoundTripsExactly)
{
    const std::string original
        = "; head\r\n\r\n[system]\r\n; keep me\r\n\r\nDTMFStep=300\r\n  spaced=  v\r\n[other]\r\n";
    const C_CfgFileSnapshot snapshot
        = parsed("; head\n\n[system]\r; keep me\n\nDTMFStep=300   \n  spaced \t=  v\n[other]");
    // Parsing turns lone \r and \n into CRLF, drops the trailing blanks after 300 and spaced, and
    // adds CRLF after the final [other]. Parsing that output again reproduces it exactly.
    EXPECT_EQ(snapshot.text(), original);
    EXPECT_EQ(parsed(original).text(), original);
}

TEST(Serialise, ReadsFromAStream)
{
    std::istringstream in("[s]\r\nk=v\r\n");
    C_CfgFileSnapshot snapshot;
    snapshot.read(in);
    EXPECT_EQ(describe(snapshot), "[s]|K:k=v|");
}

} // namespace
