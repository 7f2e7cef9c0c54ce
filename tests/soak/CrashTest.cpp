// Edits that move the audio, copies and appends killed with SIGKILL at points
// spread over their run: the original keeps every audio byte, and info,
// verify and edit --repair handle what is left. The recording holds
// TESSMAR_CRASH_MB megabytes of audio (default 4) and each command is killed
// at TESSMAR_CRASH_POINTS points (default 50).
#include "Child.h"
#include "RawRecording.h"
#include "TempDir.h"
#include "XavFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <cstdio>
#include <thread>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr auto kCommandLimit = 300s;
constexpr std::uint64_t kSeed = 7;
constexpr std::uint32_t kDataOffset = 16384;
// Enough notes to need a larger data offset: the audio moves.
const std::string kLongNotes(70000, 'n');

std::int64_t audioBytes()
{
    return soak::envNumber("TESSMAR_CRASH_MB", 4) << 20;
}

int killPoints()
{
    return int(soak::envNumber("TESSMAR_CRASH_POINTS", 50));
}

std::vector<std::string> cli(std::vector<std::string> args)
{
    args.insert(args.begin(), TESSMAR_CLI);
    return args;
}

soak::Ending run(const std::vector<std::string> &argv)
{
    const auto ending = soak::runWithin(argv, kCommandLimit);
    if (!ending)
        throw std::runtime_error("hung: " + soak::describe(argv));
    return *ending;
}

// Compared block by block with memcmp: byte loops over hundreds of
// megabytes take too long in an unoptimised build.
std::size_t commonPrefix(const std::string &a, const std::string &b)
{
    const std::size_t n = std::min(a.size(), b.size());
    constexpr std::size_t kBlock = 4096;
    std::size_t i = 0;
    while (i + kBlock <= n && std::memcmp(a.data() + i, b.data() + i, kBlock) == 0)
        i += kBlock;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

std::size_t commonSuffix(const std::string &a, const std::string &b)
{
    const std::size_t n = std::min(a.size(), b.size());
    constexpr std::size_t kBlock = 4096;
    const char *endA = a.data() + a.size();
    const char *endB = b.data() + b.size();
    std::size_t i = 0;
    while (i + kBlock <= n && std::memcmp(endA - i - kBlock, endB - i - kBlock, kBlock) == 0)
        i += kBlock;
    while (i < n && endA[-1 - std::ptrdiff_t(i)] == endB[-1 - std::ptrdiff_t(i)])
        ++i;
    return i;
}

/// What the checks saw after the kills, for the summary line.
struct tally {
    int untouched = 0;
    int interrupted = 0;
    int finished = 0;
    std::size_t longestRepeat = 0;
};

class Crash : public ::testing::Test {
protected:
    void SetUp() override { writeOriginal(false); }

    /// The recording the commands work on; `live`: its size word says
    /// "unknown", as while the logger still records the call.
    void writeOriginal(bool live)
    {
        m_audio = rawrec::pattern(kSeed, 0, audioBytes());
        testsupport::XavFixture fixture;
        fixture.value("DATE", "20261213").value("TIME", "101500").value("CHANNEL", "L1").dataOffset(kDataOffset);
        m_live = live;
        if (live)
            fixture.sizeWord(0xFFFFFFFFu);
        fixture.audio(std::vector<std::uint8_t>(m_audio.begin(), m_audio.end())).writeTo(original());
        // Sealed, so that verify can tell whether the audio is as it was.
        ASSERT_EQ(run(cli({ "verify", "--seal", original().string() })).exitCode, 0);
        m_originalFile = rawrec::readFile(original());
        m_originalNotes = infoAndVerify(original()).info.value("notes").toString();
    }

    fs::path original() const { return m_dir / "original.au"; }
    fs::path work() const { return m_dir / "work.au"; }

    void freshWorkCopy() const
    {
        fs::copy_file(original(), work(), fs::copy_options::overwrite_existing);
    }

    /// Runs the command uninterrupted, counting the system calls by which it
    /// changes files, then again and again killed as it enters one of them,
    /// at evenly spaced counts. A fifth as many kills more come at evenly
    /// spaced moments of its untraced run: those can cut a write in two.
    /// `check` looks at what each kill left (-1: the finished run).
    template <class Check>
    void killAcrossTheRun(const std::vector<std::string> &argv, const std::function<void()> &prepare,
        const Check &check, int stepKills = killPoints())
    {
        prepare();
        const auto started = soak::clock::now();
        const soak::Ending plain = run(argv);
        const auto length = soak::clock::now() - started;
        ASSERT_EQ(plain.exitCode, 0) << plain.err;
        check(-1, plain);

        prepare();
        std::optional<soak::steppedRun> whole;
        try {
            whole = soak::runStepByStep(argv, std::nullopt, kCommandLimit);
            ASSERT_TRUE(whole->ending) << "hung: " << soak::describe(argv);
            ASSERT_EQ(whole->ending->exitCode, 0) << whole->ending->err;
        } catch (const soak::notTraceable &e) {
            std::printf("%s: every kill comes at a moment instead\n", e.what());
        }

        const int points = whole ? stepKills : 0;
        const int timed = whole ? std::max(1, points / 5) : stepKills;
        const long steps = whole ? whole->steps : 0;
        for (int k = 0; k < points + timed && !HasFatalFailure(); ++k) {
            const long step = k < points ? steps * (2 * k + 1) / (2 * points) : -1;
            if (k > 0 && k < points && step == steps * (2 * k - 1) / (2 * points))
                continue; // fewer steps than points: each once
            prepare();
            std::optional<soak::Ending> ending;
            if (k < points) {
                SCOPED_TRACE("killed entering step " + std::to_string(step) + " of " + std::to_string(steps));
                ending = soak::runStepByStep(argv, step, kCommandLimit).ending;
                ASSERT_TRUE(ending) << "hung";
                ASSERT_EQ(ending->signal, SIGKILL);
                check(k, *ending);
            } else {
                const auto at = length * (2 * (k - points) + 1) / (2 * timed);
                SCOPED_TRACE("killed after " + std::to_string(std::chrono::duration<double>(at).count()) + " s");
                const auto spawned = soak::clock::now();
                soak::Child child(argv);
                std::this_thread::sleep_until(spawned + at);
                child.signal(SIGKILL);
                ending = child.waitUntil(soak::clock::now() + kCommandLimit);
                ASSERT_TRUE(ending) << "did not end after SIGKILL";
                check(k, *ending);
            }
        }
        std::printf("%s: %ld steps, killed at %d of them and at %d moments of %.3f s\n",
            soak::describe(argv).c_str(), steps, points, timed, std::chrono::duration<double>(length).count());
    }

    struct report {
        QJsonObject info;
        std::optional<bool> unchanged; ///< verify's answer, if it gave one
    };

    /// info and verify on `path`: either answer, never a crash or a hang.
    static report infoAndVerify(const fs::path &path)
    {
        const soak::Ending info = run(cli({ "info", path.string() }));
        EXPECT_EQ(info.exitCode, 0) << info.err;
        const soak::Ending verify = run(cli({ "verify", path.string() }));
        EXPECT_TRUE(verify.exitCode == 0 || (verify.exitCode == 1 && (!verify.err.empty() || !verify.out.empty())))
            << "verify: exit " << verify.exitCode << ", signal " << verify.signal << ": " << verify.err;
        report r { QJsonDocument::fromJson(QByteArray::fromStdString(info.out)).object(), std::nullopt };
        const QJsonValue unchanged = QJsonDocument::fromJson(QByteArray::fromStdString(verify.out))["unchanged"];
        if (unchanged.isBool())
            r.unchanged = unchanged.toBool();
        return r;
    }

    /// A copy or an append of the original into out/ killed at any point:
    /// the original is as it was, a finished output holds its audio, and
    /// what is left under the temporary name is handled by info, verify and
    /// edit --repair without a crash and declares no audio that is not the
    /// original's. Run again, the command finishes over the leftovers.
    void killOutputCommand(const std::vector<std::string> &argv)
    {
        const fs::path out = m_dir / "out";
        int leftovers = 0;
        int finished = 0;
        // What the finished command writes: the copy's audio is the
        // original's, the append's has gone through the gain table.
        std::string reference;
        fs::path finalPath;
        killAcrossTheRun(
            argv,
            [&] {
                fs::remove_all(out);
                fs::create_directories(out);
            },
            [&](int kill, const soak::Ending &) {
                ASSERT_TRUE(rawrec::readFile(original()) == m_originalFile) << "the original changed";
                for (const auto &entry : fs::directory_iterator(out)) {
                    const fs::path path = entry.path();
                    SCOPED_TRACE(path.filename().string());
                    const bool temporary = path.filename().string().ends_with("~xav");
                    if (!temporary) {
                        ++finished;
                        const std::string audio = rawrec::readDeclared(path).audio;
                        if (kill < 0) {
                            reference = audio;
                            finalPath = path;
                        }
                        EXPECT_EQ(audio.size(), m_audio.size());
                        EXPECT_TRUE(audio == reference) << "a finished output differs";
                        continue;
                    }
                    ASSERT_GE(kill, 0) << "a temporary file after a finished run";
                    ++leftovers;
                    if (fs::file_size(path) < 1024)
                        continue; // not yet a recording
                    infoAndVerify(path);
                    const soak::Ending repair = run(cli({ "edit", path.string(), "--repair" }));
                    EXPECT_TRUE(repair.exitCode == 0 || (repair.exitCode == 1 && !repair.err.empty()))
                        << "repair: exit " << repair.exitCode << ", signal " << repair.signal << ": " << repair.err;
                    if (repair.exitCode == 0) {
                        const std::string audio = rawrec::readDeclared(path).audio;
                        EXPECT_EQ(commonPrefix(audio, reference), audio.size())
                            << "the repaired leftover declares audio the original does not have";
                        infoAndVerify(path);
                    }
                }
                ASSERT_FALSE(finalPath.empty()) << "the finished run wrote nothing";
                // Now and then the command runs again over the leftovers.
                if (kill < 0 || kill % 5 != 4 || fs::exists(finalPath))
                    return;
                const soak::Ending again = run(argv);
                ASSERT_EQ(again.exitCode, 0) << "over the leftovers: " << again.err;
                EXPECT_TRUE(rawrec::readDeclared(finalPath).audio == reference) << "run again over the leftovers";
            });
        std::printf("leftover temporary files after %d kills, finished outputs %d\n", leftovers, finished);
    }

    /// An edit whose notes move the audio, killed at `points` steps.
    void killMovingEdits(int points)
    {
        std::int64_t moved = 0; // the distance the finished edit moved the audio
        tally seen;
        killAcrossTheRun(
            cli({ "edit", work().string(), "--notes", kLongNotes }), [this] { freshWorkCopy(); },
            [&](int kill, const soak::Ending &) {
                const rawrec::declared before = rawrec::readDeclared(work());
                if (kill < 0) {
                    moved = std::int64_t(before.dataOffset) - kDataOffset;
                    ASSERT_GT(moved, 0) << "the notes did not move the audio";
                    ASSERT_TRUE(before.audio == m_audio);
                    return;
                }
                EXPECT_EQ(before.sizeWord == 0xFFFFFFFFu, m_live) << "the size word is " << before.sizeWord;
                // Every original byte is declared, in order, with at most the
                // moved distance more in one place: where the move stopped, the
                // span of the block being written (new bytes, then old ones
                // where the write was cut) comes twice.
                const std::string &a = before.audio;
                const std::size_t n = m_audio.size();
                ASSERT_GE(a.size(), n) << "audio lost";
                const std::size_t repeat = a.size() - n;
                EXPECT_LE(repeat, std::size_t(moved));
                const std::size_t prefix = commonPrefix(a, m_audio);
                const std::size_t suffix = commonSuffix(a, m_audio);
                ASSERT_GE(prefix + suffix, n)
                    << "the audio is not the original with one repeated span: the first " << prefix
                    << " and the last " << suffix << " of " << a.size() << " bytes match";
                if (repeat > 0) {
                    ++seen.interrupted;
                    seen.longestRepeat = std::max(seen.longestRepeat, repeat);
                } else if (rawrec::readFile(work()) == m_originalFile) {
                    ++seen.untouched;
                } else {
                    ++seen.finished;
                }

                EXPECT_EQ(infoAndVerify(work()).unchanged, std::optional<bool>(repeat == 0));
                const soak::Ending repair = run(cli({ "edit", work().string(), "--repair" }));
                ASSERT_EQ(repair.exitCode, 0) << repair.err;
                const rawrec::declared after = rawrec::readDeclared(work());
                EXPECT_TRUE(after.checksumMatches);
                EXPECT_TRUE(after.audio == a) << "the repair changed the audio: " << after.audio.size() << " bytes, "
                                              << a.size() << " before";
                const report r = infoAndVerify(work());
                EXPECT_EQ(r.unchanged, std::optional<bool>(repeat == 0));
                const QJsonObject &info = r.info;
                EXPECT_EQ(info.value("state").toString(), "complete");
                EXPECT_EQ(info.value("sizeUnknown").toBool(), m_live);
                EXPECT_FALSE(info.value("broken").toBool(true));
                const QString notes = info.value("notes").toString();
                EXPECT_TRUE(notes == m_originalNotes || notes == QString::fromStdString(kLongNotes))
                    << "notes of " << notes.size() << " characters";
            },
            points);
        std::printf("untouched %d, interrupted in the move %d (longest repeat %zu bytes), finished %d\n",
            seen.untouched, seen.interrupted, seen.longestRepeat, seen.finished);
    }

    testsupport::TempDir m_dir;
    std::string m_audio;
    std::string m_originalFile;
    QString m_originalNotes;
    bool m_live = false;
};

TEST_F(Crash, AnEditThatMovesTheAudioKilledAnywhereLosesNoAudioByte)
{
    killMovingEdits(killPoints());
}

// The logger may still be recording: a stopped move must leave the size
// unknown, or the audio the logger appends next would be hidden.
TEST_F(Crash, AnEditKilledWhileTheLoggerRecordsLeavesTheRecordingLive)
{
    writeOriginal(true);
    killMovingEdits(std::max(1, killPoints() / 5));
}

TEST_F(Crash, ACopyKilledAnywhereLeavesTheOriginalWhole)
{
    killOutputCommand(cli({ "copy", "--to", (m_dir / "out").string(), original().string() }));
}

TEST_F(Crash, AnAppendKilledAnywhereLeavesTheOriginalWhole)
{
    killOutputCommand(cli({ "append", "--out", (m_dir / "out" / "joined.au").string(), "--timestamps", "none",
        "--end-of-recording", "none", original().string() }));
}

} // namespace
