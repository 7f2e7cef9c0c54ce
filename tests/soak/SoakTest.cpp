// Loggers append to recordings while two editors set notes that move the
// audio back and forth, and info and scan loops read beside them. At the end
// every recording holds exactly what its logger wrote. The run lasts
// TESSMAR_SOAK_SECONDS (default 60).
#include "Child.h"
#include "RawRecording.h"
#include "TempDir.h"
#include "xavRecording.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr int kRecordings = 3;
// Generous: a command of this test takes well under a second on an idle
// machine, but sanitizers and other jobs on two cores slow it many times.
constexpr auto kCommandLimit = 120s;

/// Failures the worker threads find, reported by the test thread.
class findings {
public:
    void add(const std::string &text)
    {
        const std::lock_guard lock(m_mutex);
        m_texts.push_back(text);
        m_stop = true;
    }
    bool stopped() const { return m_stop; }
    void stop() { m_stop = true; }
    std::vector<std::string> texts() const
    {
        const std::lock_guard lock(m_mutex);
        return m_texts;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_texts;
    std::atomic<bool> m_stop { false };
};

/// Runs one command of a loop; a hang, a signal or an unexpected exit code
/// goes into `found` with the loop's name and the command.
std::optional<soak::Ending> runStep(
    findings &found, const std::string &who, const std::vector<std::string> &argv)
{
    const auto ending = soak::runWithin(argv, kCommandLimit);
    if (!ending) {
        found.add(who + " hung: " + soak::describe(argv));
        return std::nullopt;
    }
    if (ending->exitCode != 0) {
        found.add(who + " failed (exit " + std::to_string(ending->exitCode) + ", signal "
            + std::to_string(ending->signal) + "): " + soak::describe(argv) + "\n" + ending->err);
        return std::nullopt;
    }
    return ending;
}

std::vector<QJsonObject> jsonLines(const std::string &out)
{
    std::vector<QJsonObject> lines;
    for (const QByteArray &line : QByteArray::fromStdString(out).split('\n'))
        if (!line.isEmpty())
            lines.push_back(QJsonDocument::fromJson(line).object());
    return lines;
}

struct recordingSet {
    std::filesystem::path root;
    std::vector<std::string> paths;
    /// Every notes text an editor stored in each recording, by path.
    std::map<std::string, std::set<std::string>> notesWritten;
    std::mutex notesMutex;
};

void editorLoop(recordingSet &set, findings &found, int editor, int &edits)
{
    std::mt19937 random(unsigned(1000 + editor));
    // Short and long notes alternate at random, so the audio moves forward and
    // later edits find it far behind a short header.
    std::uniform_int_distribution<int> length(10, 70000);
    std::uniform_int_distribution<int> which(0, kRecordings - 1);
    while (!found.stopped()) {
        const std::string &path = set.paths[std::size_t(which(random))];
        const std::string notes(std::size_t(length(random)), char('a' + (editor * 13 + edits) % 26));
        {
            const std::lock_guard lock(set.notesMutex);
            set.notesWritten[path].insert(notes);
        }
        if (!runStep(found, "editor " + std::to_string(editor), { TESSMAR_CLI, "edit", path, "--notes", notes }))
            return;
        ++edits;
    }
}

void infoLoop(const recordingSet &set, findings &found, int &runs)
{
    std::vector<std::string> argv { TESSMAR_CLI, "info" };
    argv.insert(argv.end(), set.paths.begin(), set.paths.end());
    std::map<std::string, double> lastSize;
    while (!found.stopped()) {
        const auto ending = runStep(found, "info loop", argv);
        if (!ending)
            return;
        for (const QJsonObject &o : jsonLines(ending->out)) {
            const std::string path = o.value("path").toString().toStdString();
            const double size = o.value("dataSize").toDouble(-1);
            if (o.value("state").toString() != "complete" || o.value("broken").toBool(true))
                found.add("info saw a damaged recording: " + path + " in state "
                    + o.value("state").toString().toStdString());
            // Loggers only ever append.
            if (size < lastSize[path])
                found.add("info saw the audio of " + path + " shrink from " + std::to_string(lastSize[path])
                    + " to " + std::to_string(size));
            lastSize[path] = size;
        }
        ++runs;
    }
}

void scanLoop(const recordingSet &set, findings &found, int &runs)
{
    const std::vector<std::string> argv { TESSMAR_CLI, "scan", "--mode", "file", set.root.string() };
    const std::set<std::string> expected(set.paths.begin(), set.paths.end());
    while (!found.stopped()) {
        const auto ending = runStep(found, "scan loop", argv);
        if (!ending)
            return;
        // A live recording that changes during the walk may be printed again.
        std::set<std::string> listed;
        for (const QJsonObject &o : jsonLines(ending->out))
            listed.insert(o.value("path").toString().toStdString());
        if (listed != expected) {
            std::string paths;
            for (const std::string &p : listed)
                paths += "\n" + p;
            found.add("scan listed " + std::to_string(listed.size()) + " recordings:" + paths);
        }
        ++runs;
        std::this_thread::sleep_for(50ms);
    }
}

} // namespace

TEST(Soak, LoggersBesideEditorsInfoAndScanKeepEveryAudioByte)
{
    const auto duration = std::chrono::seconds(soak::envNumber("TESSMAR_SOAK_SECONDS", 60));
    testsupport::TempDir dir;
    recordingSet set;
    set.root = dir / "LOGGER AUDIO";
    for (int i = 0; i < kRecordings; ++i) {
        const auto folder = set.root / ("Line " + std::to_string(i + 1)) / "20261213";
        std::filesystem::create_directories(folder);
        set.paths.push_back((folder / "101500ua.au").string());
        xavRecording created(set.paths.back());
        created.audio.sizeUnknown.set(true);
        created.source.channel.set("Line " + std::to_string(i + 1));
        created.file.flush();
    }
    const auto stopFile = dir / "stop";

    std::vector<std::unique_ptr<soak::Child>> loggers;
    for (int i = 0; i < kRecordings; ++i)
        loggers.push_back(std::make_unique<soak::Child>(
            std::vector<std::string> { SOAK_LOGGER, set.paths[std::size_t(i)], std::to_string(i + 1), stopFile }));

    findings found;
    int edits[2] = { 0, 0 };
    int infoRuns = 0;
    int scanRuns = 0;
    std::vector<std::thread> loops;
    loops.emplace_back([&] { editorLoop(set, found, 0, edits[0]); });
    loops.emplace_back([&] { editorLoop(set, found, 1, edits[1]); });
    loops.emplace_back([&] { infoLoop(set, found, infoRuns); });
    loops.emplace_back([&] { scanLoop(set, found, scanRuns); });
    const auto end = soak::clock::now() + duration;
    while (!found.stopped() && soak::clock::now() < end)
        std::this_thread::sleep_for(100ms);
    found.stop();
    for (std::thread &t : loops)
        t.join();

    std::ofstream(stopFile).put('\n');
    std::vector<std::optional<soak::Ending>> loggerEndings;
    for (const auto &logger : loggers)
        loggerEndings.push_back(logger->waitUntil(soak::clock::now() + kCommandLimit));
    for (const std::string &text : found.texts())
        ADD_FAILURE() << text;
    std::vector<long long> written;
    for (int i = 0; i < kRecordings; ++i) {
        const auto &ending = loggerEndings[std::size_t(i)];
        ASSERT_TRUE(ending) << "logger " << i + 1 << " hung";
        ASSERT_EQ(ending->exitCode, 0) << "logger " << i + 1 << ": " << ending->err;
        written.push_back(std::stoll(ending->out));
    }
    std::printf("%d and %d edits, %d info runs, %d scans over %lld s\n", edits[0], edits[1], infoRuns, scanRuns,
        static_cast<long long>(duration.count()));
    EXPECT_GT(edits[0] + edits[1], 0);

    for (int i = 0; i < kRecordings; ++i) {
        const std::string &path = set.paths[std::size_t(i)];
        SCOPED_TRACE(path);
        const rawrec::declared d = rawrec::readDeclared(path);
        EXPECT_TRUE(d.checksumMatches);
        ASSERT_EQ(d.sizeWord, std::uint32_t(written[std::size_t(i)]));
        EXPECT_TRUE(d.audio == rawrec::pattern(std::uint64_t(i + 1), 0, written[std::size_t(i)]))
            << "the audio differs from what the logger wrote";

        // The library sees the same, and the notes of one of the edits.
        xavRecording back(path);
        EXPECT_EQ(back.internals.state(), baseRecording::headerState::complete);
        EXPECT_FALSE(back.audio.sizeUnknown.get());
        std::string audio(std::size_t(written[std::size_t(i)]), '\0');
        ASSERT_EQ(back.audio.read(0, reinterpret_cast<std::uint8_t *>(audio.data()), std::int64_t(audio.size())),
            std::int64_t(audio.size()));
        EXPECT_TRUE(audio == d.audio);
        const std::string notes = back.user.notes.get();
        if (!set.notesWritten[path].empty()) {
            EXPECT_EQ(set.notesWritten[path].count(notes), 1u) << "notes of " << notes.size() << " characters";
        }
    }
}
