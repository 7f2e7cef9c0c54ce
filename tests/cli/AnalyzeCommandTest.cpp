/*
 * Runs the command-line program as a child process against freshly generated demo recordings and
 * checks its analyze command: the JSON line it prints per file, the header values that --apply
 * writes, and what it refuses to write. The fixture makes sixteen recordings in a temporary folder
 * and points XDG_DATA_HOME there, so the program's settings files land inside the test. Helpers
 * run analyze, edit and info and parse their JSON lines. Several tests pair output line i with
 * argument i, relying on the output order that the first test checks. Snapshots of bytes plus
 * modification time prove which files were rewritten, and a spawn helper signals the child after
 * its first output line.
 */
#include "JsonLinesParse.h"
#include "RunProcess.h"
#include "TempDir.h"
#include "XavFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Declared for posix_spawn, which takes the environment explicitly; passing it hands the child the
// XDG_DATA_HOME that the fixture set.
extern char **environ;

using testsupport::readFileBytes;
using testsupport::runProcess;
namespace fs = std::filesystem;

namespace {

// A missing key, a null or any non-string value gives an empty string, so a null direction
// compares equal to "".
std::string str(const QJsonObject &o, const char *key)
{
    return o.value(key).toString().toStdString();
}

/// Overwrites bytes of a file in place (a damaged header word, say).
void patch(const fs::path &file, std::streamoff offset, const std::string &bytes)
{
    // Opening for both reading and writing keeps the existing contents and length, so only the
    // bytes at offset are replaced; an output-only stream would truncate the file.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(offset);
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

/// A file's bytes and modification time, to show that nothing wrote to it.
struct FileSnapshot {
    std::vector<std::uint8_t> bytes;
    fs::file_time_type modified;
    // The defaulted comparison needs both the bytes and the timestamp to match, so a rewrite with
    // identical bytes still shows as a change through its newer modification time.
    bool operator==(const FileSnapshot &) const = default;
};

FileSnapshot snapshot(const fs::path &file)
{
    return {readFileBytes(file), fs::last_write_time(file)};
}

/// Runs a program with standard output on a pipe and standard error into
/// `errFile`; `onFirstLine` is called with its pid once the first line of
/// output is in. Returns the output and the wait status.
std::pair<std::string, int> runSignalled(const std::vector<std::string> &argv, const fs::path &errFile,
                                         const std::function<void(pid_t)> &onFirstLine)
{
    // out[0] is the read end kept here and out[1] the write end for the child; O_CLOEXEC keeps
    // both out of the child except through the dup2 below, whose copy on descriptor 1 does not
    // carry the flag.
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe2");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // Standard error goes to a file rather than a second pipe, so only one stream has to be
    // drained and the child is not left waiting on an unread stderr pipe.
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char *> args;
    for (const auto &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does no PATH search, so argv[0] must be a path to the program; a failure comes
    // back as the return value rather than in errno.
    const int rc = ::posix_spawn(&pid, argv.at(0).c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        throw std::system_error(rc, std::generic_category(), "posix_spawn");
    }
    std::string text;
    bool signalled = false;
    char buffer[4096];
    // Reads until end of file. EINTR retries and any other error stops reading. The callback runs
    // once, on the first chunk that holds a newline, and the rest of the output is still collected
    // after it.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        text.append(buffer, std::size_t(n));
        if (!signalled && text.find('\n') != std::string::npos) {
            signalled = true;
            onFirstLine(pid);
        }
    }
    ::close(out[0]);
    int status = 0;
    // Retries when a signal interrupts waitpid; the raw status is returned so callers can tell a
    // normal exit from death by a signal.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return {text, status};
}

std::string fileText(const fs::path &file)
{
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// Demo recordings in a fresh folder, and a private data folder for the
/// program's own INI files.
class AnalyzeCommand : public testing::Test {
protected:
    void SetUp() override
    {
        // Points XDG_DATA_HOME at a folder inside the temporary directory, so the settings files
        // the program writes stay there; TearDown removes the variable again.
        setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
        // A fixed seed with 16 calls on 2 lines over 1 day; later tests assert that this demo
        // holds at least two incoming findings, one outgoing and one with nothing found.
        const auto r = runProcess({TESSMAR_CLI, "demo", (m_dir / "rec").string(), "--calls", "16", "--lines", "2",
                                   "--days", "1", "--seed", "5"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Recordings may sit in subfolders, so the walk is recursive; sorting fixes the argument
        // order that output lines are matched against.
        for (const auto &entry : fs::recursive_directory_iterator(m_dir / "rec")) {
            if (entry.path().extension() == ".au")
                m_files.push_back(entry.path().string());
        }
        std::sort(m_files.begin(), m_files.end());
        ASSERT_EQ(m_files.size(), 16u);
    }
    void TearDown() override { unsetenv("XDG_DATA_HOME"); }

    testsupport::ProcessResult analyze(std::vector<std::string> options, const std::vector<std::string> &files)
    {
        // Argument order is program, analyze, the options, then the files, so options always come
        // before the recordings.
        options.insert(options.begin(), {TESSMAR_CLI, "analyze"});
        options.insert(options.end(), files.begin(), files.end());
        return runProcess(options);
    }

    testsupport::ProcessResult edit(const std::string &file, std::vector<std::string> options)
    {
        // Same shape for edit, with the single file last.
        options.insert(options.begin(), {TESSMAR_CLI, "edit"});
        options.push_back(file);
        return runProcess(options);
    }

    /// The demo files by the direction that the analysis finds in them.
    std::map<std::string, std::vector<std::string>> filesByFinding()
    {
        // Matches line i to file i, so it relies on analyze reporting in argument order; a null
        // direction is filed under "none".
        const auto found = parseJsonLines(analyze({}, m_files).out);
        EXPECT_EQ(found.size(), m_files.size());
        std::map<std::string, std::vector<std::string>> byDirection;
        // Bounding by both sizes keeps the loop inside both vectors when the count check above has
        // already failed.
        for (std::size_t i = 0; i < found.size() && i < m_files.size(); ++i) {
            const auto direction = found[i].value("direction");
            byDirection[direction.isNull() ? "none" : direction.toString().toStdString()].push_back(m_files[i]);
        }
        return byDirection;
    }

    QJsonObject info(const std::string &file)
    {
        const auto r = runProcess({TESSMAR_CLI, "info", file});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const auto objects = parseJsonLines(r.out);
        // Gives the first object info prints, or an empty object when it prints none, so callers
        // reading keys get empty values.
        return objects.empty() ? QJsonObject() : objects.front();
    }

    testsupport::TempDir m_dir;
    std::vector<std::string> m_files;
};

} // namespace

TEST_F(AnalyzeCommand, FindsTheDemoCallersAndDigitsInArgumentOrder)
{
    const auto r = analyze({}, m_files);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto found = parseJsonLines(r.out);
    ASSERT_EQ(found.size(), m_files.size());
    // rfind from position 0 can only match at the start, so the output must open with the path
    // key.
    EXPECT_EQ(r.out.rfind("{\"path\":", 0), 0u) << "keys in the documented order";
    EXPECT_NE(r.out.find("\"direction\":"), std::string::npos);
    int in = 0, out = 0;
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        SCOPED_TRACE(m_files[i]);
        const auto &f = found[i];
        EXPECT_EQ(str(f, "path"), m_files[i]);
        // QJsonObject::keys is sorted alphabetically, so this checks the exact set of five keys,
        // not their printed order.
        EXPECT_EQ(f.keys(), (QStringList{"cidName", "cidNumber", "direction", "dtmf", "path"}));
        // The demo logger puts the caller's number or the digits dialled into the header.
        const auto header = info(m_files[i]);
        EXPECT_EQ(f.value("direction"), header.value("direction"));
        if (str(header, "direction") == "in") {
            ++in;
            // The caller number found must equal the header's number, or, when the header has
            // none, begin with '<'.
            EXPECT_TRUE(str(f, "cidNumber") == str(header, "number")
                        || (str(header, "number").empty() && str(f, "cidNumber").front() == '<'));
            EXPECT_FALSE(str(f, "cidName").empty());
            EXPECT_EQ(str(f, "dtmf"), "");
        } else if (str(header, "direction") == "out") {
            ++out;
            // For outgoing calls the digits found equal the number the logger stored, and no
            // caller number is reported.
            EXPECT_EQ(str(f, "dtmf"), str(header, "number"));
            EXPECT_EQ(str(f, "cidNumber"), "");
        } else {
            // Neither direction: the direction is null and all three findings are empty.
            EXPECT_TRUE(f.value("direction").isNull());
            EXPECT_EQ(str(f, "cidNumber") + str(f, "cidName") + str(f, "dtmf"), "");
        }
    }
    // More than two of each keeps the loop from passing on a demo that exercises only one branch.
    EXPECT_GT(in, 2);
    EXPECT_GT(out, 2);
    // The file's presence under the fixture's data folder shows that the environment reached the
    // child.
    EXPECT_TRUE(fs::exists(m_dir / "data" / "tessmar" / "DTMF.ini")) << "the program's own settings file";
}

TEST_F(AnalyzeCommand, ApplyStoresTheFindingsOnceAndThenLeavesTheFilesAlone)
{
    const auto before = parseJsonLines(analyze({}, m_files).out);
    const auto r = analyze({"--apply"}, m_files);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto applied = parseJsonLines(r.out);
    ASSERT_EQ(applied.size(), m_files.size());
    std::vector<FileSnapshot> files;
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        SCOPED_TRACE(m_files[i]);
        // --apply must not change what is reported: each line equals the line from the plain run.
        EXPECT_EQ(applied[i], before[i]);
        const auto header = info(m_files[i]);
        EXPECT_EQ(header.value("direction"), applied[i].value("direction"));
        // The header names differ from the output keys: cidNumber is stored as incomingCID and
        // dtmf as outgoingDTMF.
        EXPECT_EQ(str(header, "incomingCID"), str(applied[i], "cidNumber"));
        EXPECT_EQ(str(header, "cidName"), str(applied[i], "cidName"));
        EXPECT_EQ(str(header, "outgoingDTMF"), str(applied[i], "dtmf"));
        files.push_back(snapshot(m_files[i]));
    }

    // A second apply finds every value already stored, so bytes and modification times must stay
    // as they were.
    ASSERT_EQ(analyze({"--apply"}, m_files).exitCode, 0);
    for (std::size_t i = 0; i < m_files.size(); ++i)
        EXPECT_TRUE(snapshot(m_files[i]) == files[i]) << m_files[i] << ": nothing left to write";
}

TEST_F(AnalyzeCommand, ApplyWritesOnlyFoundValuesThatDifferAndNeverADamagedHeader)
{
    auto byFinding = filesByFinding();
    // The scenario needs two incoming files, one outgoing and one with nothing found, all taken
    // from the seeded demo.
    ASSERT_GE(byFinding["in"].size(), 2u);
    ASSERT_GE(byFinding["out"].size(), 1u);
    ASSERT_GE(byFinding["none"].size(), 1u);
    // The logger stored a caller where the detectors find nothing.
    const std::string quiet = byFinding["none"][0];
    // Every field is filled in, so any write to this file would show in the snapshot check below.
    ASSERT_EQ(edit(quiet, {"--cid", "2125550199", "--cid-name", "DOE JANE", "--direction", "in",
                           "--outgoing-dtmf", "99"}).exitCode, 0);
    // A data offset beyond the end: no audio to analyse, the logger's caller stays.
    const std::string noAudio = byFinding["in"][0];
    // Four bytes at offset 4; the checks that follow confirm that info still reads the header as
    // complete, with a data size of zero.
    patch(noAudio, 4, "\x7f\xff\xff\xf0");
    ASSERT_EQ(str(info(noAudio), "state"), "complete");
    ASSERT_EQ(info(noAudio).value("dataSize").toInt(), 0);
    // Stale digits and a name the detectors cannot confirm.
    const std::string dialled = byFinding["out"][0];
    // Digits 123 and direction none differ from what the detectors find, so this is the file the
    // run must write.
    ASSERT_EQ(edit(dialled, {"--outgoing-dtmf", "123", "--direction", "none", "--cid-name", "OLD NAME"}).exitCode, 0);
    const auto dialledBefore = info(dialled);
    // Offset and size words damaged: the header is violated.
    const std::string damaged = byFinding["in"][1];
    // A stored name gives the apply something to write here if it ignored the damaged header.
    ASSERT_EQ(edit(damaged, {"--cid-name", "SOMEONE ELSE"}).exitCode, 0);
    // The length argument is needed because the bytes contain zeros, which would end a plain C
    // string early.
    patch(damaged, 4, std::string("\x00\x00\x03\x00\x00\x00\x00\x05", 8));
    ASSERT_EQ(str(info(damaged), "state"), "violated");

    // Dating the files 400 days back makes any rewrite show in the modification time, even one
    // that writes identical bytes.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    for (const auto &file : {quiet, noAudio, dialled, damaged})
        fs::last_write_time(file, old);
    const auto quietBefore = snapshot(quiet);
    const auto noAudioBefore = snapshot(noAudio);
    const auto damagedBefore = snapshot(damaged);

    // Argument order fixes line order: quiet, noAudio and dialled print lines and the damaged file
    // prints none, so lines[2] belongs to dialled.
    const auto r = analyze({"--apply"}, {quiet, noAudio, dialled, damaged});
    EXPECT_EQ(r.exitCode, 1) << "the damaged header is a failure";
    EXPECT_NE(r.err.find(damaged), std::string::npos) << r.err;
    const auto lines = parseJsonLines(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;

    EXPECT_TRUE(snapshot(quiet) == quietBefore) << "nothing found: not written";
    EXPECT_TRUE(snapshot(noAudio) == noAudioBefore) << "no audio: not written";
    EXPECT_TRUE(snapshot(damaged) == damagedBefore) << "a violated header is never written";
    const auto after = info(dialled);
    // The stale 123 is replaced by the digits found, and the direction becomes out.
    EXPECT_EQ(str(after, "outgoingDTMF"), str(lines[2], "dtmf"));
    EXPECT_NE(str(after, "outgoingDTMF"), "123");
    EXPECT_EQ(str(after, "direction"), "out");
    EXPECT_EQ(str(after, "cidName"), "OLD NAME") << "an empty finding never clears a stored value";
    // Fields with no new finding, and the audio size, stay as the edit left them.
    EXPECT_EQ(str(after, "incomingCID"), str(dialledBefore, "incomingCID"));
    EXPECT_EQ(after.value("dataSize"), dialledBefore.value("dataSize"));
}

TEST_F(AnalyzeCommand, InterruptedApplyEndsBetweenRecordingsAndLeavesEveryFileWhole)
{
    // Every file that the analysis finds a direction in has something to write.
    for (const auto &file : m_files)
        ASSERT_EQ(edit(file, {"--direction", "none"}).exitCode, 0);
    // Twelve copies of the sixteen recordings give 192 files, so the run can still be going when
    // the signal arrives; each copy's bytes are kept for comparison.
    std::vector<std::string> files;
    std::map<std::string, std::vector<std::uint8_t>> original;
    for (int copy = 0; copy < 12; ++copy) {
        for (std::size_t i = 0; i < m_files.size(); ++i) {
            const fs::path target = m_dir / ("copy" + std::to_string(copy) + "-" + std::to_string(i) + ".au");
            fs::copy_file(m_files[i], target);
            files.push_back(target.string());
            original[target.string()] = readFileBytes(target);
        }
    }
    std::vector<std::string> argv{TESSMAR_CLI, "analyze", "--apply"};
    argv.insert(argv.end(), files.begin(), files.end());
    // SIGTERM goes out as soon as the first result line is read.
    const auto [out, status] = runSignalled(argv, m_dir / "err.txt", [](pid_t pid) { ::kill(pid, SIGTERM); });
    const std::string err = fileText(m_dir / "err.txt");
    // The program must end itself by exit after the signal rather than be killed by it; otherwise
    // the message shows the signal.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(err.find("interrupted"), std::string::npos) << err;
    const auto lines = parseJsonLines(out);
    // Fewer lines than files shows that the run stopped before the end.
    EXPECT_LT(lines.size(), files.size()) << "the run stopped early";

    std::set<std::string> listed;
    for (const auto &line : lines)
        listed.insert(str(line, "path"));
    std::vector<std::string> args{TESSMAR_CLI, "info"};
    args.insert(args.end(), files.begin(), files.end());
    // One info run over all files, matched back by index.
    const auto infos = parseJsonLines(runProcess(args).out);
    ASSERT_EQ(infos.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        // Every file, written or not, must still read as a complete recording.
        EXPECT_EQ(str(infos[i], "state"), "complete");
        // Files without a result line must be byte for byte as copied.
        if (!listed.count(files[i])) {
            EXPECT_TRUE(readFileBytes(files[i]) == original[files[i]]) << "not reported: unchanged";
        }
    }
    // Each reported file holds the direction its line announced.
    for (const auto &line : lines)
        EXPECT_EQ(info(str(line, "path")).value("direction"), line.value("direction"));
}

TEST_F(AnalyzeCommand, UnreadableFilesAreReportedAndTheRunGoesOn)
{
    const std::string missing = (m_dir / "rec" / "missing.au").string();
    // The missing file sits between two real ones, so the run is seen to continue past it.
    const auto r = analyze({"--apply"}, {m_files[0], missing, m_files[1]});
    EXPECT_EQ(r.exitCode, 1);
    const auto found = parseJsonLines(r.out);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(str(found[0], "path"), m_files[0]);
    EXPECT_EQ(str(found[1], "path"), m_files[1]);
    EXPECT_NE(r.err.find(missing), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("doesn't exist"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(missing)) << "--apply creates no recording";

    // No recordings at all is a usage error with exit code 2, distinct from the 1 of a failed
    // file.
    EXPECT_EQ(analyze({}, {}).exitCode, 2);
}

TEST_F(AnalyzeCommand, IniOptionsNameOtherSettings)
{
    // Settings files use CRLF line ends under a [system] section; with slow.ini and short.ini in
    // force the detectors find nothing in the demo.
    std::ofstream(m_dir / "slow.ini") << "[system]\r\nDTMFMinToneLength=2000\r\n";
    std::ofstream(m_dir / "short.ini") << "[system]\r\nCIDLength=0.1\r\n";
    // broken.ini holds a line without '='.
    std::ofstream(m_dir / "broken.ini") << "[system]\r\nDTMFStep 300\r\n";
    const auto plain = parseJsonLines(analyze({}, m_files).out);
    const auto r = analyze({"--dtmf-ini", (m_dir / "slow.ini").string(), "--cid-ini", (m_dir / "short.ini").string()},
                           m_files);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto strict = parseJsonLines(r.out);
    ASSERT_EQ(strict.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // With both files every recording loses its direction, digits and caller number.
        EXPECT_TRUE(strict[i].value("direction").isNull()) << m_files[i];
        EXPECT_EQ(str(strict[i], "dtmf") + str(strict[i], "cidNumber"), "");
    }

    // Out of range: the tone length used to size the meters (bad_alloc minutes later).
    std::ofstream(m_dir / "huge.ini") << "[system]\r\nDTMFMinToneLength=100000000\r\n";
    // A missing file, a malformed line and an out-of-range value each stop the run before any
    // output, with exit 1 and a message.
    for (const char *file : {"missing.ini", "broken.ini", "huge.ini"}) {
        const auto bad = analyze({"--dtmf-ini", (m_dir / file).string()}, m_files);
        EXPECT_EQ(bad.exitCode, 1) << file;
        EXPECT_EQ(bad.out, "") << file;
        EXPECT_NE(bad.err, "") << file;
    }
    // The message names the key, its value and the allowed range of 0 to 9999.
    EXPECT_NE(analyze({"--dtmf-ini", (m_dir / "huge.ini").string()}, m_files)
                  .err.find("DTMFMinToneLength=100000000 is out of range: allowed 0 to 9999"),
              std::string::npos);
    // Naming a missing settings file does not create it.
    EXPECT_FALSE(fs::exists(m_dir / "missing.ini"));
}
