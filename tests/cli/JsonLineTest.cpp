#include "ArgParser.h"
#include "Command.h"
#include "JsonLine.h"
#include "LocalPath.h"

#include <gtest/gtest.h>

TEST(JsonLine, KeepsKeyOrderAndTypes)
{
    cli::JsonLine line;
    // Each add returns the line so calls chain; an empty optional writes null just as addNull
    // does.
    line.add("path", "/rec/a.au")
        .add("size", 42)
        .add("ok", true)
        .addNull("date")
        .add("keys", std::vector<std::string>{"A", "B"})
        .add("missing", std::optional<std::string>{});
    EXPECT_EQ(line.str(), R"({"path":"/rec/a.au","size":42,"ok":true,"date":null,"keys":["A","B"],"missing":null})");
}

TEST(JsonLine, EscapesControlCharactersAndBytesThatAreNotUtf8)
{
    const std::pair<std::string, std::string> cases[] = {
        {"a\"b\\c", R"("a\"b\\c")"},
        {"line\r\nnext\t", R"("line\r\nnext\t")"},
        {std::string("\x01", 1), R"("\u0001")"},
        {"caf\xC3\xA9", "\"caf\xC3\xA9\""},
        // Each stray byte as \udcXX, so a reader can give a file name its bytes back.
        {"bad\xE9", R"("bad\udce9")"},
        {"\xC0\x80", R"("\udcc0\udc80")"},
    };
    for (const auto &[in, expected] : cases)
        EXPECT_EQ(cli::JsonLine::quote(in), expected);
}

TEST(JsonLine, TextFromUtf16IsWrittenAsItsUtf8AndFileNamesAsTheirBytes)
{
    const std::string names[] = {
        "/rec/Line 1/a.au", "a\"b\\c\r\n\t", std::string("\x01\x1f\x7f", 3), "caf\xC3\xA9 \xE2\x82\xAC",
        "bad\xE9 name", "",
    };
    for (const auto &bytes : names) {
        const QString text = localpath::fromBytes(bytes);
        cli::JsonLine fromText;
        fromText.add("t", text).addFileName("p", text);
        cli::JsonLine fromBytes;
        fromBytes.add("t", text.toStdString()).add("p", localpath::toBytes(text));
        EXPECT_EQ(fromText.str(), fromBytes.str()) << bytes;
    }
}

TEST(ArgParser, FlagsOptionsAndPositionals)
{
    cli::ArgParser p;
    p.flag("regex").option("depth").option("content");
    // A value may follow as the next word or after '=', even an empty one; everything after `--`
    // is positional, so "--x" is kept as text.
    std::vector<std::string> args{"--depth", "4", "root", "--regex", "--content=", "--", "--x"};
    p.parse(args);
    EXPECT_TRUE(p.has("regex"));
    EXPECT_EQ(p.integer("depth", 0, 10), 4);
    EXPECT_EQ(p.value("content"), std::string());
    EXPECT_EQ(p.positional(), (std::vector<std::string>{"root", "--x"}));
}

TEST(ArgParser, RejectsUnknownOptionsMissingValuesAndBadNumbers)
{
    const std::vector<std::vector<std::string>> bad = {{"--nope"}, {"--depth"}, {"--regex=1"}};
    for (const auto &args : bad) {
        cli::ArgParser p;
        p.flag("regex").option("depth");
        EXPECT_THROW(p.parse(args), cli::UsageError);
    }
    cli::ArgParser p;
    p.option("depth");
    // parse accepts "4x" as text; integer throws only when the value is read as a number.
    std::vector<std::string> args{"--depth", "4x"};
    p.parse(args);
    EXPECT_THROW(p.integer("depth", 0, 10), cli::UsageError);
}
