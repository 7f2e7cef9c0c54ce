/*
 * Runs the built tool on a folder and a recording whose names hold a Latin-1 byte that is not
 * valid UTF-8, and checks that each command opens them and reports their paths in its JSON with
 * the same bytes. SetUp writes the stock timestamp clips, the Latin-1 source folder, a destination
 * folder whose name holds the same byte, and one recording with DATE and CHANNEL set. pathIn reads
 * a path back from the first output line through localpath::toBytes, so the tests compare raw
 * bytes, not decoded text.
 */
#include "AudioReference.h"
#include "LocalPath.h"
#include "RunProcess.h"
#include "TempDir.h"
#include "XavFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <filesystem>

using testsupport::readFileBytes;
using testsupport::runProcess;
using testsupport::TempDir;
using testsupport::XavFixture;
namespace fs = std::filesystem;

namespace {

// A Latin-1 folder and file name, as a share mounted without UTF-8 shows them.
const std::string kLatin1 = "caf\xe9";

// Takes args by value so the binary path can be put in front as the first argument without
// touching the caller's list.
testsupport::ProcessResult tool(std::vector<std::string> args)
{
    args.insert(args.begin(), TESSMAR_CLI);
    return runProcess(args);
}

/// The bytes of `key` in the first JSON line of `out`.
std::string pathIn(const std::string &out, const char *key)
{
    // Only the first line is parsed; with no newline, find gives npos and the whole output is
    // used.
    const auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(out.substr(0, out.find('\n'))));
    return localpath::toBytes(doc.object().value(QLatin1String(key)).toString());
}

class NonUtf8Names : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::writeFakeTimestampClips(m_dir / "clips");
        fs::create_directories(m_dir / kLatin1);
        fs::create_directories(m_dir / ("out-" + kLatin1));
        XavFixture()
            .value("DATE", "20210305")
            .value("TIME", "100000")
            .value("CHANNEL", "L1")
            .audio(testsupport::audioPattern(800, 1))
            .writeTo(recording());
    }

    std::string recording() const { return (m_dir / kLatin1 / (kLatin1 + ".au")).string(); }
    std::string out() const { return (m_dir / ("out-" + kLatin1)).string(); }
    std::string clips() const { return (m_dir / "clips").string(); }

    TempDir m_dir;
};

TEST_F(NonUtf8Names, EveryCommandReadsAndReportsTheNameByItsBytes)
{
    struct Case {
        const char *what;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"info", {"info", recording()}},
        {"verify", {"verify", recording()}},
        {"edit", {"edit", recording(), "--notes", "checked"}},
        {"analyze", {"analyze", recording()}},
        {"analyze --apply", {"analyze", "--apply", recording()}},
        {"scan file", {"scan", "--mode", "file", "--no-layout", (m_dir / kLatin1).string()}},
    };
    for (const Case &c : cases) {
        const auto r = tool(c.args);
        EXPECT_EQ(r.exitCode, 0) << c.what << ": " << r.err;
        // edit prints nothing on success, so it has no path to compare.
        if (c.args[0] != "edit") {
            EXPECT_EQ(pathIn(r.out, "path"), recording()) << c.what << ": " << r.out;
        }
    }
}

TEST_F(NonUtf8Names, CopiesAndAppendsKeepTheBytesOfSourceAndDestination)
{
    const std::vector<std::uint8_t> source = readFileBytes(recording());
    const auto copy = tool({"copy", "--to", out(), recording()});
    ASSERT_EQ(copy.exitCode, 0) << copy.err;
    EXPECT_EQ(pathIn(copy.out, "source"), recording());
    const std::string copied = pathIn(copy.out, "path");
    // The copy name joins the source's base name, DATE and CHANNEL: kLatin1 + "_20210305_L1.au".
    EXPECT_EQ(copied, out() + "/" + kLatin1 + "_20210305_L1.au");
    EXPECT_EQ(readFileBytes(copied), source);

    const std::string wavFolder = out() + "/wav";
    fs::create_directory(wavFolder);
    const auto wav = tool({"copy", "--wav", "--timestamps", "--stock-audio", clips(), "--to", wavFolder, recording()});
    ASSERT_EQ(wav.exitCode, 0) << wav.err;
    EXPECT_TRUE(fs::is_regular_file(pathIn(wav.out, "path"))) << wav.out;

    const std::string joined = out() + "/" + kLatin1 + "-joined.au";
    const auto append = tool({"append", "--out", joined, "--stock-audio", clips(), recording(), copied});
    ASSERT_EQ(append.exitCode, 0) << append.err;
    // The joined file must exceed 1600 bytes, the audio of both 800-byte inputs.
    EXPECT_GT(fs::file_size(joined), 2 * 800u);
}

} // namespace
