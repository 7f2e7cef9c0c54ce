/*
 * Runs the program's copy and append commands on two small recordings built with XavFixture and on
 * fake timestamp clips. It checks output names, the JSON each run reports, exit codes, and sample
 * counts that sox reads back. The fixture writes a.au, dated 2021-03-05 10:00 on channel L1 with
 * 800 samples, and b.au at 09:00 on channel ../up with 500. Failure tests confirm that a refused
 * or failed run leaves existing files byte for byte unchanged and creates none. Signal and
 * file-size-limit tests stop the program while it writes.
 */
#include "AudioReference.h"
#include "RunProcess.h"
#include "TempDir.h"
#include "XavFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

using testsupport::readFileBytes;
using testsupport::runProcess;
using testsupport::TempDir;
using testsupport::XavFixture;
namespace fs = std::filesystem;

namespace {

testsupport::ProcessResult tool(std::vector<std::string> args)
{
    args.insert(args.begin(), TESSMAR_CLI);
    return runProcess(args);
}

QJsonObject json(const std::string &line)
{
    // An unparseable line gives a null document, whose object() is empty, so field reads return
    // empty values.
    return QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
}

std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    // Keeps only lines ended by a newline: "a", newline, "b" gives just {"a"}, so counting lines
    // counts finished reports.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    return out;
}

/// Two recordings (line "L1" at 10:00, "../up" at 09:00) and the stand-in clips.
class CopyAppendCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clips folder holds the fake spoken clips that --stock-audio points at; their lengths
        // from fakeClipAudio feed the expected sample counts.
        testsupport::writeFakeTimestampClips(m_dir / "clips");
        fs::create_directory(m_dir / "out");
        XavFixture().value("DATE", "20210305").value("TIME", "100000").value("CHANNEL", "L1")
            .value("NOTES", "").audio(testsupport::audioPattern(800, 1)).writeTo(first());
        // The channel name holds path characters, which copy must turn into part of a plain file
        // name.
        XavFixture().value("DATE", "20210305").value("TIME", "090000").value("CHANNEL", "../up")
            .audio(testsupport::audioPattern(500, 2)).writeTo(second());
    }

    std::string first() const { return (m_dir / "a.au").string(); }
    std::string second() const { return (m_dir / "b.au").string(); }
    std::string clips() const { return (m_dir / "clips").string(); }
    // Paths inside the out folder that the commands write into.
    std::string out(const char *name) const { return (m_dir / "out" / name).string(); }

    TempDir m_dir;
};

} // namespace

TEST_F(CopyAppendCommands, CopyWritesNamedCopiesAndReportsEach)
{
    const auto r = tool({"copy", "--to", (m_dir / "out").string(), first(), second()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto objects = lines(r.out);
    ASSERT_EQ(objects.size(), 2u);
    // Copies are named stem_date_channel. Each '.' and '/' of ../up becomes '_', giving
    // b_20210305___up.au inside the out folder.
    EXPECT_EQ(json(objects[0]).value("path").toString().toStdString(), out("a_20210305_L1.au"));
    EXPECT_EQ(json(objects[1]).value("path").toString().toStdString(), out("b_20210305___up.au"));
    EXPECT_EQ(json(objects[1]).value("source").toString().toStdString(), second());
    // A plain copy is byte for byte the source.
    EXPECT_EQ(readFileBytes(out("a_20210305_L1.au")), readFileBytes(first()));
}

TEST_F(CopyAppendCommands, CopyAsWavWithTimestampsOpensInSox)
{
    const auto r = tool({"copy", "--to", (m_dir / "out").string(), "--wav", "--timestamps", "--stock-audio",
        clips(), first()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string wav = out("a_20210305_L1.wav");
    // sox --i -s prints the number of samples in the written WAV.
    const auto info = runProcess({TESSMAR_SOX, "--i", "-s", wav});
    EXPECT_EQ(info.exitCode, 0);
    std::size_t spoken = 0;
    // The expected count is the lengths of the listed fake clips, summed, plus the recording's 800
    // samples.
    for (const char *clip : {"2000_", "21", "mar", "5", "10", "0", "0"})
        spoken += testsupport::fakeClipAudio(clip).size();
    EXPECT_EQ(std::stoul(info.out), spoken + 800);
}

TEST_F(CopyAppendCommands, CopyKeepsExistingFilesUnlessOverwriting)
{
    // A different file already holds the first copy's name.
    XavFixture().audio(10, 0x42).writeTo(out("a_20210305_L1.au"));
    const auto before = readFileBytes(out("a_20210305_L1.au"));
    auto r = tool({"copy", "--to", (m_dir / "out").string(), first(), second()});
    // The clash fails that file with exit 1, but the second copy is still made and reported on one
    // line.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("exists"), std::string::npos) << r.err;
    EXPECT_EQ(lines(r.out).size(), 1u);
    EXPECT_EQ(readFileBytes(out("a_20210305_L1.au")), before);

    // --overwrite replaces the file with the copy.
    r = tool({"copy", "--overwrite", "--to", (m_dir / "out").string(), first()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFileBytes(out("a_20210305_L1.au")), readFileBytes(first()));
}

TEST_F(CopyAppendCommands, MissingInputIsReportedAndSkipped)
{
    const std::string missing = (m_dir / "gone.au").string();
    // The missing file is named on stderr and the existing one is still copied.
    auto r = tool({"copy", "--to", (m_dir / "out").string(), missing, first()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(missing), std::string::npos) << r.err;
    EXPECT_EQ(lines(r.out).size(), 1u);

}

TEST_F(CopyAppendCommands, UnreadableInputStopsTheAppendBeforeItWrites)
{
    const std::string missing = (m_dir / "gone.au").string();
    const std::string folder = (m_dir / "clips").string();
    // A missing path and a folder are both unreadable recordings; each is tried first with a new
    // output, then last with an existing one.
    for (const std::string &bad : {missing, folder}) {
        SCOPED_TRACE(bad);
        auto r = tool({"append", "--out", out("all.au"), "--stock-audio", clips(), bad, first()});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(bad), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_FALSE(fs::exists(out("all.au")));

        XavFixture().audio(10, 0x42).writeTo(out("old.au"));
        const auto before = readFileBytes(out("old.au"));
        // Even with --overwrite and the bad input last, the existing output keeps its bytes.
        r = tool({"append", "--overwrite", "--out", out("old.au"), "--stock-audio", clips(), first(), bad});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(readFileBytes(out("old.au")), before);
    }
}

TEST_F(CopyAppendCommands, AppendNeverWritesOverOneOfItsInputs)
{
    const auto kept = readFileBytes(first());
    fs::create_symlink(first(), out("symlink.au"));
    fs::create_hard_link(first(), out("hardlink.au"));
    // Four spellings of the first recording as output: its path, a path through out/.., a symlink
    // and a hard link; each must be refused as one of the inputs.
    for (const std::string &output : {first(), (m_dir / "out" / ".." / "a.au").string(), out("symlink.au"),
             out("hardlink.au")}) {
        SCOPED_TRACE(output);
        const auto r
            = tool({"append", "--overwrite", "--out", output, "--stock-audio", clips(), first(), second()});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("one of the recordings"), std::string::npos) << r.err;
        EXPECT_EQ(readFileBytes(first()), kept);
    }
    // The symlink is still a link and has not been replaced by a regular file.
    EXPECT_TRUE(fs::is_symlink(out("symlink.au")));
}

TEST_F(CopyAppendCommands, CopyRefusesAnEmptyDestination)
{
    // An empty --to is a usage error with exit 2.
    const auto r = tool({"copy", "--to", "", first()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--to"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    // A relative check: no copy appears in the current directory either.
    EXPECT_FALSE(fs::exists("a_20210305_L1.au"));
}

TEST_F(CopyAppendCommands, SignalEndsTheCopyWithoutAPartialFile)
{
    // Enough large recordings that the signal arrives while one is written.
    constexpr int kCount = 10;
    // 4 << 20 bytes is 4 MiB of audio per recording, copied ten times below.
    XavFixture().audio(std::vector<std::uint8_t>(4 << 20, 0x55)).writeTo(m_dir / "big.au");
    std::vector<std::string> args {TESSMAR_CLI, "copy", "--to", (m_dir / "out").string()};
    for (int i = 0; i < kCount; ++i) {
        const fs::path source = m_dir / ("big" + std::to_string(i) + ".au");
        fs::copy_file(m_dir / "big.au", source);
        args.push_back(source.string());
    }
    // Counts .au files in out whose size equals the source's, that is, finished copies.
    const auto wholeCopies = [&] {
        int n = 0;
        const auto whole = fs::file_size(m_dir / "big.au");
        for (const auto &entry : fs::directory_iterator(m_dir / "out"))
            n += entry.path().extension() == ".au" && fs::file_size(entry.path()) == whole;
        return n;
    };

    testsupport::SpawnedProcess copy(args);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polls every millisecond for up to 60 seconds until one copy is finished, so the signal
    // arrives during the run.
    while (wholeCopies() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(wholeCopies(), 0);
    copy.signal(SIGTERM);
    const int exitCode = copy.wait();

    const auto source = readFileBytes(m_dir / "big.au");
    int files = 0;
    for (const auto &entry : fs::directory_iterator(m_dir / "out")) {
        SCOPED_TRACE(entry.path());
        ++files;
        EXPECT_EQ(entry.path().extension(), ".au");
        // Every file in out must be a whole .au copy, so no temporary or truncated file may
        // remain.
        EXPECT_TRUE(readFileBytes(entry.path()) == source);
    }
    // Ended by its own hand: 1 when the signal came before the last copy.
    EXPECT_EQ(exitCode, files == kCount ? 0 : 1);
}

TEST_F(CopyAppendCommands, AppendJoinsInStartOrder)
{
    // --timestamps first speaks only the first recording's start, and --end-of-recording last adds
    // one end clip after the last.
    const auto r = tool({"append", "--out", out("all.au"), "--timestamps", "first", "--end-of-recording", "last",
        "--stock-audio", clips(), first(), second()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const QJsonObject o = json(r.out);
    EXPECT_EQ(o.value("path").toString().toStdString(), out("all.au"));
    const QJsonArray sources = o.value("sources").toArray();
    ASSERT_EQ(sources.size(), 2);
    // Sources are ordered by start time, b.au at 09:00 before a.au at 10:00, despite the argument
    // order.
    EXPECT_EQ(sources[0].toString().toStdString(), second());
    EXPECT_EQ(sources[1].toString().toStdString(), first());
    // The notes list each source's start date and time, each followed by an empty CRLF line, in
    // joined order.
    EXPECT_EQ(o.value("notes").toString(), QStringLiteral("2021/03/05 09:00:00\r\n\r\n2021/03/05 10:00:00\r\n\r\n"));
    const auto info = runProcess({TESSMAR_SOX, "--i", "-s", out("all.au")});
    EXPECT_EQ(info.exitCode, 0);
    std::size_t spoken = 0;
    // The clips for the 09:00 start plus the eor clip, then 500 and 800 samples of audio.
    for (const char *clip : {"2000_", "21", "mar", "5", "9", "0", "0", "eor"})
        spoken += testsupport::fakeClipAudio(clip).size();
    EXPECT_EQ(std::stoul(info.out), spoken + 500 + 800);
}

TEST_F(CopyAppendCommands, AppendStretchPutsTheRealGapBetweenCalls)
{
    // 0.1 s from 09:00:00, then a call at 09:00:02: 1.9 s of silence between.
    const std::string early = (m_dir / "early.au").string();
    const std::string late = (m_dir / "late.au").string();
    XavFixture().value("DATE", "20210305").value("TIME", "090000").audio(800, 0x11).writeTo(early);
    XavFixture().value("DATE", "20210305").value("TIME", "090002").audio(500, 0x22).writeTo(late);
    const auto r
        = tool({"append", "--stretch", "--out", out("all.au"), "--stock-audio", clips(), late, early});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(json(r.out).value("notes").toString().toStdString().find(
                  "Stretched to real time: 00:00:02 of silence inserted"),
        std::string::npos)
        << r.out;
    const auto info = runProcess({TESSMAR_SOX, "--i", "-s", out("all.au")});
    EXPECT_EQ(info.exitCode, 0);
    // At 8000 samples per second, 0.1 s is 800 samples and the 1.9 s gap is 15200, so 800 + 15200
    // + 500 = 16500.
    EXPECT_EQ(std::stoul(info.out), 800u + 15200u + 500u);
}

TEST_F(CopyAppendCommands, AppendTakesSoxsSixteenBitAnnouncementAndRefusesOtherRates)
{
    // Makes a 0.05 s, 440 Hz sine of 16-bit samples at the given rate with sox.
    const auto tone = [](const std::string &rate, const std::string &path) {
        return runProcess(
            {TESSMAR_SOX, "-n", "-r", rate, "-c", "1", "-b", "16", path, "synth", "0.05", "sine", "440"});
    };
    // What sox makes of a spoken clip unless told otherwise: 16-bit linear samples.
    const std::string org = (m_dir / "org.au").string();
    // At 8000 Hz the 0.05 s tone is 400 samples.
    ASSERT_EQ(tone("8000", org).exitCode, 0);
    auto r
        = tool({"append", "--out", out("all.au"), "--organization", org, "--stock-audio", clips(), first()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto info = runProcess({TESSMAR_SOX, "--i", "-e", out("all.au")});
    // The joined file is u-law even though the announcement was 16-bit linear, and it holds the
    // 400 tone samples plus the recording's 800.
    EXPECT_NE(info.out.find("u-law"), std::string::npos) << info.out;
    EXPECT_EQ(std::stoul(runProcess({TESSMAR_SOX, "--i", "-s", out("all.au")}).out), 400u + 800u);

    const std::string loud = (m_dir / "loud.wav").string();
    ASSERT_EQ(tone("44100", loud).exitCode, 0);
    // The 44100 Hz tone is refused with a message that describes its format, and no output is
    // made.
    r = tool({"append", "--out", out("other.au"), "--organization", loud, "--stock-audio", clips(), first()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(loud + ": WAV, 16-bit PCM, 44100 Hz, 1 channel"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out("other.au")));
}

TEST_F(CopyAppendCommands, FailedWriteNamesTheFile)
{
    // A full disk, as a file size limit shows it (the signal ignored, a write fails with EFBIG).
    const auto r = runProcess({"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 17; exec \"$0\" \"$@\"", TESSMAR_CLI,
        "append", "--out", out("all.au"), "--stock-audio", clips(), first(), second()});
    EXPECT_EQ(r.exitCode, 1);
    // The error names the ~xav file beside the output, which is where the write was going.
    EXPECT_NE(r.err.find(out("all.au") + "~xav: File write failed: File too large"), std::string::npos)
        << r.err;
}

TEST_F(CopyAppendCommands, AppendRefusesToReplaceAndBadWords)
{
    XavFixture().audio(10, 0x42).writeTo(out("all.au"));
    const auto before = readFileBytes(out("all.au"));
    auto r = tool({"append", "--out", out("all.au"), "--stock-audio", clips(), first()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(readFileBytes(out("all.au")), before);
    // "some" is not a --timestamps word, so this is a usage error with exit 2.
    EXPECT_EQ(tool({"append", "--out", out("x.au"), "--timestamps", "some", first()}).exitCode, 2);

    r = tool({"append", "--overwrite", "--out", out("all.au"), "--timestamps", "all", "--stock-audio",
        (m_dir / "noclips").string(), first()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("noclips"), std::string::npos) << r.err;
    EXPECT_EQ(readFileBytes(out("all.au")), before);
    EXPECT_FALSE(fs::exists(out("all.au~xav")));
}
