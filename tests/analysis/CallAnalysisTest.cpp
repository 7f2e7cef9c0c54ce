/*
 * Tests call analysis end to end. It covers analyseSamples on synthetic signals, loading settings
 * from INI files, the result type's QVariant round trip, AnalysisRun over recording files on
 * several threads, and writing marked findings back into headers. Helpers write recording files
 * with chosen header values and read them back, so tests check what a run or an apply leaves in
 * the file. CallAnalysisRun gathers every per-recording callback under a mutex. It checks that
 * progress is reported once per recording and reaches 1 when every recording was reported.
 */
#include "AnalysisRun.h"
#include "ApplyFindings.h"
#include "CallAnalysis.h"
#include "CatalogMetaTypes.h"
#include "DemoFolder.h"
#include "ReferenceSignals.h"
#include "TempDir.h"
#include "xavRecording.h"

#include <QCoreApplication>
#include <QVariant>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

using refsignals::Samples;
namespace fs = std::filesystem;

namespace {

// The type-2 and type-7 entries are the texts the tests expect back as caller number and caller
// name.
const std::vector<std::pair<std::uint8_t, std::string>> kCallerId{
    {1, "03051234"}, {2, "2125551234"}, {7, "SMITH JOHN"}};

// The header values a recording holds; an empty direction means none is stored.
struct StoredCall {
    std::optional<direction_t> direction;
    std::string cid;
    std::string cidName;
    std::string dtmf;
    std::string notes;
};

// Channel and start time are fixed; audio is written only when given, and the flush puts header
// and audio on disk before the file is read again.
void writeRecording(const fs::path &path, const std::vector<std::uint8_t> &audio, const StoredCall &call = {})
{
    xavRecording r(path.string());
    r.source.channel.set("Line 1");
    r.source.startTime.set({2024, 3, 5, 12, 34, 0});
    r.decoding.direction.set(call.direction);
    r.decoding.incomingCID.set(call.cid);
    r.decoding.cidName.set(call.cidName);
    r.decoding.outgoingDTMF.set(call.dtmf);
    r.user.notes.set(call.notes);
    if (!audio.empty())
        r.audio.write(0, audio.data(), static_cast<std::int64_t>(audio.size()));
    r.file.flush();
}

StoredCall readBack(const fs::path &path)
{
    xavRecording r(path.string());
    // Aggregate initialisation fills StoredCall in member order: direction, number, name, digits,
    // notes.
    return {r.decoding.direction.get(), r.decoding.incomingCID.get(), r.decoding.cidName.get(),
            r.decoding.outgoingDTMF.get(), r.user.notes.get()};
}

RecordingInfoPtr info(const fs::path &path)
{
    // Only the path is set; AnalysisRun and the apply functions locate the recording by it.
    auto record = std::make_shared<RecordingInfo>();
    record->path = QString::fromStdString(path.string());
    return record;
}

FoundValues analyse(const Samples &samples, const AnalysisConfiguration &configuration = {})
{
    // Samples go through refsignals::toUlaw first, the same coding the recording files hold.
    const auto codes = refsignals::toUlaw(samples);
    return analyseSamples(configuration, codes.data(), static_cast<std::int64_t>(codes.size()));
}

Samples concat(std::initializer_list<Samples> parts)
{
    Samples out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Samples silence(int count)
{
    // At 8000 samples a second, 800 is 0.1 s and 88000 is 11 s.
    return Samples(static_cast<std::size_t>(count), 0);
}

} // namespace

TEST(AnalyseSamples, DirectionFromWhatTheDetectorsFind)
{
    const Samples burst = refsignals::classCallerId(0x80, kCallerId);
    const Samples digits = refsignals::dtmf({"5551234", -10, 0, 70, 70});

    // Digits after a caller-ID burst are still reported in dtmfDigits although the direction is
    // incoming.
    const auto incoming = analyse(concat({burst, silence(2000), digits, silence(2000)}));
    EXPECT_EQ(incoming.direction, direction_t::incoming) << "caller ID wins over digits";
    EXPECT_EQ(incoming.callerNumber, "2125551234");
    EXPECT_EQ(incoming.callerName, "SMITH JOHN");
    EXPECT_EQ(incoming.dtmfDigits, "5551234");

    const auto outgoing = analyse(concat({silence(800), digits, silence(800)}));
    EXPECT_EQ(outgoing.direction, direction_t::outgoing);
    EXPECT_EQ(outgoing.callerNumber, "");
    EXPECT_EQ(outgoing.dtmfDigits, "5551234");

    // A two-digit sequence yields neither digits nor a direction, while the seven-digit one above
    // does.
    const auto rejected = analyse(concat({refsignals::dtmf({"12", -10, 0, 70, 70}), silence(800)}));
    EXPECT_EQ(rejected.direction, std::nullopt);
    EXPECT_EQ(rejected.dtmfDigits, "");

    EXPECT_EQ(analyse(silence(50000)).direction, std::nullopt) << "digital silence only";
    // Both all-zero input and no input at all give no direction.
    EXPECT_EQ(analyse({}).direction, std::nullopt);
}

TEST(AnalyseSamples, LeadingDigitalSilenceIsSkippedBeforeTheWindows)
{
    // 11 s of digital silence, then the burst: without the skip it would lie
    // beyond a 2 s caller-ID window.
    AnalysisConfiguration configuration;
    // Short windows: 2 s for caller ID and 1 s for DTMF, against a burst that starts after 11 s.
    configuration.cidLength = 2.0f;
    configuration.dtmf.analysisInterval = 1.0f;
    const Samples burst = refsignals::classCallerId(0x80, kCallerId);
    EXPECT_EQ(analyse(concat({silence(88000), burst, silence(800)}), configuration).callerNumber, "2125551234");

    // Quiet noise is not digital silence: the burst then starts too late.
    Samples hiss = silence(88000);
    refsignals::addNoise(hiss, -60.0f, 1);
    // Noise at -60 makes the same 11 s count as signal, so the burst falls outside the 2 s window.
    EXPECT_EQ(analyse(concat({hiss, burst, silence(800)}), configuration).callerNumber, "");

    // The windows: a burst that starts after the caller-ID length, digits
    // after the DTMF analysis interval.
    Samples line = silence(24000);
    refsignals::addNoise(line, -60.0f, 2);
    const Samples digits = refsignals::dtmf({"5551234", -10, 0, 70, 70});
    const auto late = analyse(concat({line, burst, digits, silence(800)}), configuration);
    EXPECT_EQ(late.callerNumber, "");
    EXPECT_EQ(late.dtmfDigits, "");
    configuration.cidLength = 12.0f;
    configuration.dtmf.analysisInterval = 12.0f;
    const auto inside = analyse(concat({line, burst, digits, silence(800)}), configuration);
    EXPECT_EQ(inside.callerNumber, "2125551234");
    EXPECT_EQ(inside.dtmfDigits, "5551234");
}

TEST(AnalysisConfiguration, SettingsComeFromTheIniFiles)
{
    testsupport::TempDir dir;
    // Section and key names differ in case between the files and lines end in CR LF, yet the
    // values below are read.
    std::ofstream(dir / "CID.ini") << "[system]\r\nCIDLength=3.5\r\n";
    std::ofstream(dir / "DTMF.ini") << "[SYSTEM]\r\ndtmfinterdigitdelay=8\r\nDTMFStep=300\r\n";
    const auto c = loadAnalysisConfiguration(dir / "CID.ini", dir / "DTMF.ini");
    EXPECT_EQ(c.cidLength, 3.5f);
    EXPECT_EQ(c.dtmf.interdigitDelay, 8.0f);
    EXPECT_EQ(c.dtmf.step, 300);
    // chunkSize is in neither file, so it keeps its default of 200.
    EXPECT_EQ(c.dtmf.chunkSize, 200);

    // Missing files give the defaults: a 12 s caller-ID length and default DTMF settings.
    const auto defaults = loadAnalysisConfiguration(dir / "none-CID.ini", dir / "none-DTMF.ini");
    EXPECT_EQ(defaults.cidLength, 12.0f);
    EXPECT_EQ(defaults.dtmf, DtmfSettings{});

    // A line without an equals sign makes loading throw rather than fall back to defaults.
    std::ofstream(dir / "bad.ini") << "[system]\r\nDTMFStep 300\r\n";
    EXPECT_ANY_THROW(loadAnalysisConfiguration(dir / "CID.ini", dir / "bad.ini"));
}

TEST(RecordingAnalysisResult, TravelsThroughQVariantUnderBothNames)
{
    registerTessmarMetaTypes(registerRecordingAnalysisResult);
    // After registration both the snake-case and the CamelCase name resolve to the same metatype.
    EXPECT_EQ(QMetaType::fromName("recording_analysis_result"), QMetaType::fromType<RecordingAnalysisResult>());
    EXPECT_EQ(QMetaType::fromName("RecordingAnalysisResult"), QMetaType::fromType<RecordingAnalysisResult>());
    RecordingAnalysisResult r;
    r.newCallerId = QStringLiteral("2125551234");
    // newDirection holds an optional inside an optional: outer set and inner empty means analysed
    // with no direction found. The round trip must keep that apart from not analysed.
    r.newDirection.emplace(std::nullopt);
    const auto back = QVariant::fromValue(r).value<RecordingAnalysisResult>();
    EXPECT_EQ(back.newCallerId, r.newCallerId);
    EXPECT_TRUE(back.newDirection.has_value());
    EXPECT_FALSE(back.newDirection->has_value());
}

class CallAnalysisRun : public testing::Test {
protected:
    struct Outcome {
        RecordingAnalysisResult result;
        QString problem;
    };

    // Runs one AnalysisRun over list and returns the outcomes keyed by list index; an empty stop
    // callback is passed through to the run as given.
    std::map<std::size_t, Outcome> runAll(const std::vector<RecordingInfoPtr> &list, unsigned threads = 2,
                                          std::function<bool()> stop = {})
    {
        std::mutex mutex;
        std::map<std::size_t, Outcome> outcomes;
        std::vector<float> progress;
        AnalysisRun run(AnalysisConfiguration{}, list, threads);
        AnalysisRun::Callbacks callbacks;
        callbacks.recordingProcessed = [&](std::size_t i, const RecordingAnalysisResult &r, const QString &problem) {
            std::lock_guard lock(mutex);
            // Each index may be reported only once; a second emplace fails and the expectation
            // names the index.
            EXPECT_TRUE(outcomes.emplace(i, Outcome{r, problem}).second) << "reported twice: " << i;
        };
        callbacks.progress = [&](float share) {
            std::lock_guard lock(mutex);
            progress.push_back(share);
        };
        callbacks.stopRequested = std::move(stop);
        run.run(callbacks);
        // One progress value per reported recording.
        EXPECT_EQ(progress.size(), outcomes.size());
        // The maximum progress is checked only when every recording was reported; a stopped run
        // may end below 1.
        if (!outcomes.empty() && outcomes.size() == list.size()) {
            EXPECT_EQ(*std::max_element(progress.begin(), progress.end()), 1.0f);
        }
        return outcomes;
    }

    testsupport::TempDir m_dir;
};

TEST_F(CallAnalysisRun, DemoRecordingsGiveWhatTheLoggerSent)
{
    demo::DemoOptions options;
    options.calls = 14;
    options.seed = 11;
    options.lines = 2;
    options.days = 1;
    options.speechSeconds = 2.0;
    options.lastDay = QDate(2024, 3, 10);
    // The seeded options make planDemo describe the same calls the generator wrote, in the same
    // order. Plan index, list index and outcome key therefore match.
    demo::generateDemoFolder(m_dir.path(), options);
    const auto plan = demo::planDemo(options);
    std::vector<RecordingInfoPtr> list;
    for (const auto &r : plan)
        list.push_back(info(m_dir.path() / r.relativePath()));

    const auto outcomes = runAll(list, 3);
    ASSERT_EQ(outcomes.size(), plan.size());
    int incomingCalls = 0, outgoingCalls = 0;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const auto &r = plan[i];
        const auto &result = outcomes.at(i).result;
        SCOPED_TRACE(r.relativePath());
        EXPECT_EQ(outcomes.at(i).problem, "");
        EXPECT_EQ(result.recording, list[i]);
        ASSERT_TRUE(result.newDirection.has_value());
        EXPECT_EQ(*result.newDirection, r.direction);
        // Analysis sets no marks; marking is left to the caller before applying.
        EXPECT_FALSE(result.directionMark || result.callerIdMark || result.callerNameMark || result.dtmfMark);
        if (r.callerId) {
            ++incomingCalls;
            const auto &cid = *r.callerId;
            // Absence letters P and O map to placeholder texts; for names an empty name maps to
            // "<UNDEFINED>".
            const std::string number = cid.numberAbsence == 'P'   ? "<PRIVATE>"
                                       : cid.numberAbsence == 'O' ? "<OUT OF AREA>"
                                                                  : cid.number;
            const std::string name = cid.nameAbsence == 'P'   ? "<PRIVATE>"
                                     : cid.nameAbsence == 'O' ? "<OUT OF AREA>"
                                     : cid.name.empty()       ? "<UNDEFINED>"
                                                              : cid.name;
            EXPECT_EQ(result.newCallerId, QString::fromStdString(number));
            EXPECT_EQ(result.newCallerName, QString::fromStdString(name));
        } else {
            EXPECT_EQ(result.newCallerId, QString());
            EXPECT_EQ(result.newCallerName, QString());
        }
        outgoingCalls += !r.dialledDigits.empty();
        EXPECT_EQ(result.newDtmf, QString::fromStdString(r.dialledDigits));
    }
    // More than two of each kind, so the loop cannot pass on a plan lacking incoming or outgoing
    // calls.
    EXPECT_GT(incomingCalls, 2);
    EXPECT_GT(outgoingCalls, 2);
}

TEST_F(CallAnalysisRun, ProblemsAreReportedPerRecordingAndStopSkipsTheRest)
{
    // Four cases: a missing file, a file without audio, a file with stored values and DTMF audio,
    // and a directory named like a recording.
    writeRecording(m_dir / "empty.au", {});
    writeRecording(m_dir / "tones.au", refsignals::toUlaw(refsignals::dtmf({"5551234", -10, 0, 70, 70})),
                   {incoming, "2125551234", "SMITH JOHN", "99", ""});
    fs::create_directory(m_dir / "folder.au");
    const std::vector<RecordingInfoPtr> list{info(m_dir / "gone.au"), info(m_dir / "empty.au"),
                                             info(m_dir / "tones.au"), info(m_dir / "folder.au")};
    auto outcomes = runAll(list);
    ASSERT_EQ(outcomes.size(), 4u);
    // A missing file gives a problem text, no findings and no header, and the result still points
    // at its recording.
    EXPECT_EQ(outcomes[0].problem, QStringLiteral("File \"%1\" doesn't exist!").arg(list[0]->path));
    EXPECT_FALSE(outcomes[0].result.newDirection.has_value());
    EXPECT_EQ(outcomes[0].result.recording, list[0]);
    EXPECT_FALSE(fs::exists(m_dir / "gone.au")) << "analysis creates nothing";
    EXPECT_EQ(outcomes[1].problem, "");
    EXPECT_FALSE(outcomes[1].result.newDirection.has_value()) << "no audio: nothing found";
    EXPECT_FALSE(outcomes[1].result.newDtmf.has_value());
    EXPECT_EQ(outcomes[2].result.newDtmf, QStringLiteral("5551234"));
    // HeaderValues lists direction, digits, number and name, matching the StoredCall written
    // above.
    EXPECT_EQ(outcomes[2].result.header, (HeaderValues{incoming, "99", "2125551234", "SMITH JOHN"}))
        << "the file's values, read as its analysis starts";
    EXPECT_EQ(outcomes[1].result.header, HeaderValues{}) << "read also when there is no audio";
    EXPECT_FALSE(outcomes[0].result.header.has_value());
    EXPECT_NE(outcomes[3].problem, "");

    // Stop true from the first poll: no recording is reported.
    EXPECT_TRUE(runAll(list, 2, [] { return true; }).empty());
    std::atomic<int> polls{0};
    // With one thread and stop turning true on its third poll, exactly two recordings are
    // reported.
    EXPECT_EQ(runAll(list, 1, [&] { return polls++ >= 2; }).size(), 2u);
    // An empty list reports nothing, and runAll's progress checks hold with no callbacks.
    EXPECT_TRUE(runAll({}).empty());
}

TEST_F(CallAnalysisRun, StopEndsARunningJobWithinItsScan)
{
    // Closing the analysis dialog must not wait for a recording to finish,
    // however slow its settings make it: the scan polls as it goes.
    Samples opening = refsignals::dtmf({"5551234", -10, 0, 70, 70});
    // Twelve seconds of noisy silence after the digits make a recording whose scan polls stop
    // while it runs.
    refsignals::appendSilence(opening, 12 * 8000);
    refsignals::addNoise(opening, -40.0f, 3);
    writeRecording(m_dir / "long.au", refsignals::toUlaw(opening));
    std::atomic<int> polls{0};
    EXPECT_TRUE(runAll({info(m_dir / "long.au")}, 1, [&] { return polls++ >= 2; }).empty())
        << "a job cut short is not reported";
    // The third poll returns true inside the scan and ends the job unreported.
    EXPECT_EQ(polls, 3) << "polled before the job and twice within it";
}

TEST_F(CallAnalysisRun, ApplyWritesOnlyMarkedFindingsThatDifferFromTheFile)
{
    // The stored call is outgoing with digits 123 and a note, so the found incoming direction
    // differs and the found empty digits do not.
    const StoredCall old{outgoing, "", "", "123", "Called back."};
    const fs::path path = m_dir / "call.au";
    const std::vector<std::uint8_t> audio(8000, 0xFF);

    RecordingAnalysisResult found;
    found.newDirection.emplace(incoming);
    found.newCallerId = QStringLiteral("2125551234");
    found.newCallerName = QStringLiteral("SMITH JOHN");
    found.newDtmf = QString(); // no digits found: the stored ones stay

    struct Case {
        const char *what;
        bool direction, callerId, callerName, dtmf, appendOld;
        StoredCall expected;
    };
    // Each case chooses which fields are marked. With appendOld, the notes gain a line listing the
    // old values of the fields written; here only the direction is listed.
    const Case cases[] = {
        {"all", true, true, true, true, false, {incoming, "2125551234", "SMITH JOHN", "123", "Called back."}},
        {"caller ID only", false, true, false, false, false, {outgoing, "2125551234", "", "123", "Called back."}},
        {"direction and digits, old values kept",
         true,
         false,
         false,
         true,
         true,
         {incoming, "", "", "123", "Called back.\nOld values before call analysis: Dir \"OUT\""}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeRecording(path, audio, old);
        auto changes = found;
        changes.directionMark = c.direction;
        changes.callerIdMark = c.callerId;
        changes.callerNameMark = c.callerName;
        changes.dtmfMark = c.dtmf;
        const FindingChanges written = applyFindings(path.string(), changes, c.appendOld);
        // Direction is reported written exactly when marked, since the found value differs from
        // the stored one.
        EXPECT_EQ(written.direction, c.direction);
        // Empty found digits never count as a change, so the stored 123 stays.
        EXPECT_FALSE(written.dtmf);
        const auto back = readBack(path);
        EXPECT_EQ(back.direction, c.expected.direction);
        EXPECT_EQ(back.cid, c.expected.cid);
        EXPECT_EQ(back.cidName, c.expected.cidName);
        EXPECT_EQ(back.dtmf, c.expected.dtmf);
        EXPECT_EQ(back.notes, c.expected.notes);
    }

    // Nothing to write: no mark, nothing found, or what was found is stored
    // already. The file is only read.
    RecordingAnalysisResult nothingFound;
    nothingFound.newDirection.emplace(std::nullopt);
    nothingFound.newCallerId = nothingFound.newCallerName = nothingFound.newDtmf = QString();
    RecordingAnalysisResult noAudio;
    RecordingAnalysisResult stored;
    stored.newDirection.emplace(outgoing);
    stored.newDtmf = QStringLiteral("123");
    for (RecordingAnalysisResult *changes : {&found, &nothingFound, &noAudio, &stored}) {
        writeRecording(path, audio, old);
        // found keeps the marks it was built with (none were set); the other three get every mark,
        // so only their values decide.
        if (changes != &found)
            changes->setAllMarks(true);
        const auto modified = fs::file_time_type::clock::now() - std::chrono::hours(1000);
        fs::last_write_time(path, modified);
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_FALSE(applyFindings(path.string(), *changes, true).any());
        std::ifstream again(path, std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), bytes);
        EXPECT_EQ(fs::last_write_time(path), modified);
    }
}

TEST_F(CallAnalysisRun, ApplyNeverWritesAViolatedHeader)
{
    const fs::path path = m_dir / "damaged.au";
    writeRecording(path, std::vector<std::uint8_t>(8000, 0xFF), {outgoing, "", "", "123", ""});
    {
        // A data offset between 25 and 1023 violates the format.
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(4);
        f.write("\x00\x00\x03\x00", 4);
    }
    // Reading the damaged file reports a violated header rather than failing.
    ASSERT_EQ(xavRecording(path.string()).internals.state(), baseRecording::headerState::violated);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});

    RecordingAnalysisResult found;
    found.newDirection.emplace(incoming);
    found.newCallerId = QStringLiteral("2125551234");
    // With no mark the damaged header is never touched; with all marks apply throws
    // formatViolation and the bytes stay as they were.
    EXPECT_FALSE(applyFindings(path.string(), found, false).any()) << "nothing marked: nothing to refuse";
    found.setAllMarks(true);
    EXPECT_THROW(applyFindings(path.string(), found, false), baseRecording::formatViolation);
    std::ifstream again(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), bytes);
}

TEST(ChangedFindings, OnlyFoundValuesThatDifferFromTheHeader)
{
    const HeaderValues header{incoming, "123", "2125551234", "SMITH JOHN"};
    RecordingAnalysisResult result;
    // A default result has nothing analysed, so nothing counts as changed.
    EXPECT_FALSE(changedFindings(result, header).any()) << "not analysed";
    result.newDirection.emplace(std::nullopt);
    result.newDtmf = result.newCallerId = result.newCallerName = QString();
    EXPECT_FALSE(changedFindings(result, header).any()) << "nothing found";
    result.newDirection.emplace(incoming);
    result.newCallerId = QStringLiteral("2125551234");
    result.newCallerName = QStringLiteral("JONES ANN");
    result.newDtmf = QStringLiteral("1234");
    const FindingChanges changes = changedFindings(result, header);
    // Direction and number equal the header's; name and digits differ and are the only changes.
    EXPECT_FALSE(changes.direction);
    EXPECT_FALSE(changes.callerId);
    EXPECT_TRUE(changes.callerName);
    EXPECT_TRUE(changes.dtmf);
    // Against an empty header a found direction counts as a change.
    EXPECT_TRUE(changedFindings(result, HeaderValues{}).direction);
}

TEST_F(CallAnalysisRun, ApplyAllReportsFailuresAndGoesOn)
{
    const std::vector<std::uint8_t> audio(8000, 0xFF);
    writeRecording(m_dir / "a.au", audio);
    writeRecording(m_dir / "c.au", audio);
    // a.au gets its result, gone.au is missing, and c.au's result is removed below.
    const std::vector<RecordingInfoPtr> list{info(m_dir / "a.au"), info(m_dir / "gone.au"), info(m_dir / "c.au")};
    QHash<QString, RecordingAnalysisResult> results;
    for (const auto &r : list) {
        RecordingAnalysisResult result;
        result.recording = r;
        result.newDtmf = QStringLiteral("5551234");
        result.dtmfMark = true;
        results.insert(r->path, result);
    }
    results.remove(list[2]->path); // no result: nothing changes

    std::vector<QString> errors;
    std::vector<float> progress;
    applyAllFindings(results, list, false,
                     {[&](const QString &e) { errors.push_back(e); }, [&](float v) { progress.push_back(v); }, {}});
    EXPECT_EQ(errors, std::vector<QString>{"Can't apply changes to recording:\n" + list[1]->path});
    EXPECT_FALSE(fs::exists(m_dir / "gone.au")) << "a missing recording is not created";
    // Progress advances once per listed recording, including the missing one and the one without a
    // result.
    EXPECT_EQ(progress, (std::vector<float>{1.0f / 3, 2.0f / 3, 1.0f}));
    EXPECT_EQ(readBack(m_dir / "a.au").dtmf, "5551234");
    EXPECT_EQ(readBack(m_dir / "c.au").dtmf, "");

    progress.clear();
    // With stop true from the start no recording is processed and no progress is reported.
    applyAllFindings(results, list, false, {{}, [&](float v) { progress.push_back(v); }, [] { return true; }});
    EXPECT_TRUE(progress.empty());
}
