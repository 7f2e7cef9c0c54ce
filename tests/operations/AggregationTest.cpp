/*
 * Tests runAggregation, which joins call recordings into one output recording or into a stream
 * sink. Extras include an organization announcement, spoken timestamps and end-of-recording clips
 * from stock clips, silence to stretch calls to real time, and volume equalization. The fixture
 * writes fake stock clips, an announcement and three recordings with known audio to a temporary
 * folder. expected() rebuilds the audio a run should produce from piece names, and outputAudio()
 * cuts the audio out of the written file. Later tests check that failed or interrupted runs leave
 * neither output nor scratch file and never touch their inputs, and that the stream form delivers
 * everything to a sink.
 */
#include "aggregation.h"
#include "stockClips.h"
#include "xavRecording.h"

#include "AudioReference.h"
#include "TempDir.h"
#include "XavFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

using testsupport::audioPattern;
using testsupport::fakeClipAudio;
using testsupport::referenceUlawCompress;
using testsupport::referenceUlawExpand;
using testsupport::throughReferenceGain;
using testsupport::be32At;
using testsupport::readFileBytes;
using testsupport::TempDir;
using testsupport::XavFixture;
namespace fs = std::filesystem;

namespace {

using bytes = std::vector<std::uint8_t>;

// Returns the largest absolute linear value among the µ-law bytes, decoded by the reference
// expander. The equalizing tests derive each recording's expected gain from this value.
int referencePeak(const bytes &audio)
{
    int peak = 0;
    for (const std::uint8_t b : audio)
        peak = std::max(peak, std::abs(referenceUlawExpand(b)));
    return peak;
}

// One fixture call: the date and time written into the recording's header, its number of audio
// bytes, and the notes handed to the run.
struct call {
    const char *date;
    const char *time;
    std::size_t length;
    std::string notes;
};

// The calls are not in date order, yet the expected output is r0, r1, r2, so entries are joined in
// list order. The second call's empty notes show up as an empty line in the summary.
const std::vector<call> kCalls = {
    {"20210305", "140709", 20000, "first note"}, // longer than one read block
    {"19871130", "090000", 300, ""},
    {"20000101", "000059", 500, "third"},
};

/// Three recordings, the stock clips and an organization announcement in a
/// temporary folder.
class AggregationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::writeFakeStockClips(m_dir / "clips", stockClips::all());
        XavFixture().plain().audio(fakeClipAudio("organization")).writeTo(organization());
        for (std::size_t i = 0; i < kCalls.size(); ++i) {
            // Seeds i+1 make the three audio patterns differ; m_audio keeps the raw bytes for
            // expected() and the equalizing tests.
            m_audio.push_back(audioPattern(kCalls[i].length, unsigned(i + 1)));
            XavFixture()
                .value("DATE", kCalls[i].date)
                .value("TIME", kCalls[i].time)
                .value("CHANNEL", "Line0" + std::to_string(i + 1))
                .audio(m_audio.back())
                .writeTo(recording(i));
        }
    }

    std::string recording(std::size_t i) const { return (m_dir / ("r" + std::to_string(i) + ".au")).string(); }
    std::string organization() const { return (m_dir / "org.au").string(); }
    std::string output() const { return (m_dir / "out.au").string(); }
    // The scratch file name that every test expects a run to leave behind it deleted, whether the
    // run succeeded or not.
    std::string temporary() const { return output() + "~xav"; }

    // Entries carry start times matching the header dates and a stretch of 0; individual tests
    // trim the list or tune the stretches.
    aggregationParameters request() const
    {
        aggregationParameters p;
        p.outputPath = output();
        p.stockAudioFolder = (m_dir / "clips").string();
        const CVEKDateTime starts[] = {
            {2021, 3, 5, 14, 7, 9}, {1987, 11, 30, 9, 0, 0}, {2000, 1, 1, 0, 0, 59}};
        for (std::size_t i = 0; i < kCalls.size(); ++i)
            p.entries.push_back({recording(i), starts[i], kCalls[i].notes, 0.0});
        return p;
    }

    /// The audio of the output recording, read from its bytes.
    bytes outputAudio() const
    {
        const bytes file = readFileBytes(output());
        // The .au header holds the audio offset as a big-endian word at byte 4 and the audio
        // length at byte 8.
        const std::size_t offset = be32At(file, 4);
        return bytes(file.begin() + std::ptrdiff_t(offset), file.begin() + std::ptrdiff_t(offset + be32At(file, 8)));
    }

    /// The expected audio of a piece list: "rN" recording N through the gain
    /// table of 1, "org" the announcement, "~N" N bytes of silence, any other
    /// text a stock clip.
    bytes expected(const std::vector<std::string> &pieces) const
    {
        bytes out;
        for (const std::string &piece : pieces) {
            bytes part;
            // "rN" reads a single digit, so only recordings 0 to 9 can be named. Expected
            // recordings go through the gain table of 1, which changes only the two codes checked
            // in TableOfOneOnlyMendsTheTwoOddCodes.
            if (piece.size() == 2 && piece[0] == 'r')
                part = throughReferenceGain(m_audio[std::size_t(piece[1] - '0')], 1.0f);
            else if (piece == "org")
                part = fakeClipAudio("organization");
            else if (piece[0] == '~')
                part = bytes(std::size_t(std::stoi(piece.substr(1))), 0xFF);
            else
                part = fakeClipAudio(piece);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }

    // Takes a byte snapshot of every input file; comparing snapshots before and after a run shows
    // the run wrote to none of them.
    std::map<std::string, bytes> inputsAsTheyAre() const
    {
        std::map<std::string, bytes> files;
        for (std::size_t i = 0; i < kCalls.size(); ++i)
            files[recording(i)] = readFileBytes(recording(i));
        files[organization()] = readFileBytes(organization());
        return files;
    }

    TempDir m_dir;
    std::vector<bytes> m_audio;
};

// The three start times spoken as stock clip names: year parts, month, day, hour, minute and
// second. As the year test shows, 2021 becomes "2000_" "21" and 1987 becomes "19" "80" "7".
const std::vector<std::string> kFirstSpoken = {"2000_", "21", "mar", "5", "14", "7", "9"};
const std::vector<std::string> kSecondSpoken = {"19", "80", "7", "nov", "30", "9", "0", "0"};
const std::vector<std::string> kThirdSpoken = {"2000", "jan", "1", "0", "0", "59"};

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Judging by the cases below: timestampCalls 0 speaks no start time, 1 only the first call's and 2
// every call's. endOfRecordingCalls 0 adds no "eor" clip, 1 adds one after the last call and 2
// adds one after each call.
struct switchCase {
    const char *name;
    int timestampCalls;
    int endOfRecordingCalls;
    bool organization;
    bool stretch;
    std::vector<std::string> pieces;
};

class AggregationSwitches : public AggregationTest, public ::testing::WithParamInterface<switchCase> { };

} // namespace

// Each case also checks that onAppending names the announcement first when one is used, then each
// recording in list order.
TEST_P(AggregationSwitches, OutputHoldsTheAudioClipsAndSilencesInOrder)
{
    const switchCase &c = GetParam();
    aggregationParameters p = request();
    p.timestampCalls = c.timestampCalls;
    p.endOfRecordingCalls = c.endOfRecordingCalls;
    p.stretchToRealtime = c.stretch;
    // At 8000 bytes per second, 0.25 s and 0.125 s give the stretch case 2000 and 1000 bytes of
    // silence after r0 and r2. Entry 1 keeps a stretch of 0 and gets none, and cases without
    // stretchToRealtime get no silence at all.
    p.entries[0].stretchSeconds = 0.25;
    p.entries[2].stretchSeconds = 0.125;
    if (c.organization)
        p.organizationFile = organization();
    std::vector<std::string> appending;
    p.onAppending = [&](const std::string &path) { appending.push_back(path); };
    const auto inputs = inputsAsTheyAre();

    runAggregation(p);

    EXPECT_EQ(outputAudio(), expected(c.pieces));
    EXPECT_EQ(inputsAsTheyAre(), inputs);
    EXPECT_FALSE(fs::exists(temporary()));
    std::vector<std::string> expectedAppending;
    if (c.organization)
        expectedAppending.push_back(organization());
    for (std::size_t i = 0; i < kCalls.size(); ++i)
        expectedAppending.push_back(recording(i));
    EXPECT_EQ(appending, expectedAppending);
}

// The lambda names each instantiated test after its case's name field.
INSTANTIATE_TEST_SUITE_P(Aggregation, AggregationSwitches,
    ::testing::Values(switchCase {"plain", 0, 0, false, false, {"r0", "r1", "r2"}},
        switchCase {"timestampFirst", 1, 0, false, false, join({kFirstSpoken, {"r0", "r1", "r2"}})},
        switchCase {"timestampAllEndOfAll", 2, 2, false, false,
            join({kFirstSpoken, {"r0", "eor"}, kSecondSpoken, {"r1", "eor"}, kThirdSpoken, {"r2", "eor"}})},
        switchCase {"organizationEndOfLast", 0, 1, true, false, {"org", "r0", "r1", "r2", "eor"}},
        switchCase {"organizationBeforeTheFirstTimestamp", 1, 0, true, false,
            join({{"org"}, kFirstSpoken, {"r0", "r1", "r2"}})},
        switchCase {"stretch", 0, 1, false, true, {"r0", "~2000", "r1", "r2", "~1000", "eor"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AggregationTest, OutputHeaderCarriesTheSummaryAsNotes)
{
    aggregationParameters p = request();
    std::string message;
    std::vector<bool> finished;
    p.onMessage = [&](const std::string &text) { message = text; };
    p.onFinished = [&](bool ok) { finished.push_back(ok); };
    // An earlier output lends its line to the new one.
    XavFixture().value("CHANNEL", "Kept").audio(bytes(4000, 0x11)).writeTo(output());

    runAggregation(p);

    // Each entry adds a date line and a notes line, each ended by CRLF.
    const std::string summary = "2021/03/05 14:07:09\r\nfirst note\r\n1987/11/30 09:00:00\r\n\r\n"
                                "2000/01/01 00:00:59\r\nthird\r\n";
    EXPECT_EQ(message, summary);
    EXPECT_EQ(finished, std::vector<bool> {true});
    // Reading the file back shows a complete header, the summary as notes, the channel taken from
    // the earlier output, and 8000 Hz audio with encoding 1.
    xavRecording out(output());
    EXPECT_EQ(out.internals.state(), baseRecording::headerState::complete);
    EXPECT_EQ(out.user.notes.get(), summary);
    EXPECT_EQ(out.source.channel.get(), "Kept");
    EXPECT_EQ(out.audio.sampleRate.get(), 8000u);
    EXPECT_EQ(out.audio.sampleEncoding.get(), 1u);
    EXPECT_EQ(outputAudio(), expected({"r0", "r1", "r2"}));
}

TEST_F(AggregationTest, StretchedSummarySaysHowMuchSilenceWasInserted)
{
    aggregationParameters p = request();
    // With two entries, the stretches of 2.0 s and 1.5 s add up to 3.5 s, shown as 00:00:04, and
    // give 16000 and 12000 bytes of silence. The first run, without stretchToRealtime, adds
    // neither the line nor the silence.
    p.entries.resize(2);
    p.entries[0].stretchSeconds = 2.0;
    p.entries[1].stretchSeconds = 1.5;
    std::string message;
    p.onMessage = [&](const std::string &text) { message = text; };
    runAggregation(p);
    EXPECT_EQ(message, "2021/03/05 14:07:09\r\nfirst note\r\n1987/11/30 09:00:00\r\n\r\n");

    p.stretchToRealtime = true;
    // This second run replaces the output of the first.
    runAggregation(p);
    const std::string summary = "2021/03/05 14:07:09\r\nfirst note\r\n1987/11/30 09:00:00\r\n\r\n"
                                "Stretched to real time: 00:00:04 of silence inserted\r\n";
    EXPECT_EQ(message, summary);
    EXPECT_EQ(xavRecording(output()).user.notes.get(), summary);
    EXPECT_EQ(outputAudio(), expected({"r0", "~16000", "r1", "~12000"}));
}

TEST_F(AggregationTest, HeaderSourceLendsItsFieldsAndEntriesButNotItsSealToTheOutput)
{
    {
        // The scope closes the source, after flush writes its header, before the run reads it.
        xavRecording source(recording(0));
        source.decoding.cidName.set("Alice Example");
        source.decoding.incomingCID.set("5551234");
        source.decoding.incomingDTMF.set("12#");
        source.decoding.number.set("5550000");
        source.decoding.direction.set(direction_t(1));
        source.addressLookup.dws.set("looked up");
        source.user.notes.set("the caller's notes");
        source.user.important.set(true);
        source.internals.signature.set("XAV1.1");
        // The explicit length keeps the trailing NUL, so the output must carry all five bytes.
        source.internals.extendedEntries.set("CUSTOM_ENTRY   :", std::string("kept\0", 5));
        source.integrity.unchanged.set(true);
        source.file.flush();
    }
    aggregationParameters p = request();
    // A single entry spoken with a timestamp. Its channel and start time must still match
    // recording 0 while the other fields come from the header source.
    p.entries.resize(1);
    p.timestampCalls = 1;
    p.headerSourcePath = recording(0);
    runAggregation(p);

    xavRecording out(output());
    EXPECT_EQ(out.source.channel.get(), "Line01");
    EXPECT_EQ(out.source.startTime.get(), CVEKDateTime(2021, 3, 5, 14, 7, 9));
    EXPECT_EQ(out.decoding.cidName.get(), "Alice Example");
    EXPECT_EQ(out.decoding.incomingCID.get(), "5551234");
    EXPECT_EQ(out.decoding.incomingDTMF.get(), "12#");
    EXPECT_EQ(out.decoding.number.get(), "5550000");
    EXPECT_EQ(out.decoding.direction.get(), std::optional(direction_t(1)));
    EXPECT_EQ(out.addressLookup.dws.get(), "looked up");
    EXPECT_EQ(out.user.notes.get(), "the caller's notes");
    EXPECT_TRUE(out.user.important.get());
    EXPECT_EQ(out.internals.signature.get(), "XAV1.1");
    EXPECT_EQ(out.internals.extendedEntries.get("CUSTOM_ENTRY   :"), std::string("kept\0", 5));
    // The digest was of the source's audio, not of the timestamped one.
    EXPECT_EQ(out.integrity.unchanged.get(), std::nullopt);
    EXPECT_EQ(outputAudio(), expected(join({kFirstSpoken, {"r0"}})));
}

TEST_F(AggregationTest, EqualizingScalesEachRecordingToTheLoudestPeak)
{
    aggregationParameters p = request();
    p.equalizeVolume = true;
    std::vector<std::string> analyzing;
    p.onAnalyzing = [&](const std::string &path) { analyzing.push_back(path); };

    runAggregation(p);

    int loudest = 0;
    for (const bytes &a : m_audio)
        loudest = std::max(loudest, referencePeak(a));
    bytes want;
    for (const bytes &a : m_audio) {
        // Each recording's gain is the loudest peak over its own peak; the loudest recording gets
        // exactly 1.
        const bytes scaled = throughReferenceGain(a, float(loudest) / float(referencePeak(a)));
        want.insert(want.end(), scaled.begin(), scaled.end());
    }
    EXPECT_EQ(outputAudio(), want);
    // onAnalyzing must be called once per recording, in entry order.
    EXPECT_EQ(analyzing, (std::vector<std::string> {recording(0), recording(1), recording(2)}));
}

TEST_F(AggregationTest, EqualizingGivesTheQuieterRecordingTheHigherGain)
{
    // Peaks of about 8000 and 16000: gains of about 2 and exactly 1.
    const bytes quiet(100, 0xA0);
    const bytes loud(100, 0x90);
    ASSERT_EQ(referenceUlawExpand(0xA0), 7932);
    ASSERT_EQ(referenceUlawExpand(0x90), 15996);
    XavFixture().audio(quiet).writeTo(recording(0));
    XavFixture().audio(loud).writeTo(recording(1));
    aggregationParameters p = request();
    p.entries.resize(2);
    p.equalizeVolume = true;
    runAggregation(p);
    const bytes out = outputAudio();
    // Two 100-byte recordings: equalizing changes levels, never lengths.
    ASSERT_EQ(out.size(), 200u);
    // The quiet gain is 15996/7932, about 2.02, so its samples land near 2*7932 = 15864; the
    // tolerance of 300 allows for µ-law's coarse steps at that level.
    EXPECT_NEAR(referenceUlawExpand(out[0]), 2 * 7932, 300);
    // Index 150 falls in the loud half, whose gain of 1 leaves 0x90 unchanged.
    EXPECT_EQ(out[150], 0x90);
}

TEST_F(AggregationTest, SilentRecordingKeepsItsAudioWhenEqualizing)
{
    // Recording 1 becomes nothing but silence bytes, so its peak is 0 and no gain ratio exists;
    // its 100 bytes must come out unchanged after recording 0's 20000.
    XavFixture().audio(bytes(100, 0xFF)).writeTo(recording(1));
    aggregationParameters p = request();
    p.equalizeVolume = true;
    runAggregation(p);
    const bytes out = outputAudio();
    const std::size_t at = kCalls[0].length;
    EXPECT_EQ(bytes(out.begin() + std::ptrdiff_t(at), out.begin() + std::ptrdiff_t(at + 100)), bytes(100, 0xFF));
}

TEST(AggregationGain, TableOfOneOnlyMendsTheTwoOddCodes)
{
    const auto table = ulawGainTable(1.0f);
    for (int v = 0; v < 256; ++v) {
        // Every code must map to itself, except 0x7F, which must become 0xFF, and 0x00, which must
        // become 0x02.
        const int want = v == 0x7F ? 0xFF : v == 0x00 ? 0x02 : v;
        EXPECT_EQ(table[std::size_t(v)], want) << v;
    }
}

TEST(AggregationGain, TablesMatchTheStandardEncoder)
{
    // The gains cover less than one, a fraction above one, exactly two, and far beyond clipping.
    // Each entry must equal the compressed product of expanded value and gain, truncated toward
    // zero by int().
    for (const float gain : {0.5f, 1.7f, 2.0f, 40.0f}) {
        const auto table = ulawGainTable(gain);
        for (int v = 0; v < 256; ++v)
            ASSERT_EQ(table[std::size_t(v)], referenceUlawCompress(int(float(referenceUlawExpand(std::uint8_t(v))) * gain)))
                << "gain " << gain << " code " << v;
    }
}

TEST(AggregationText, StartTimesAreFormattedAsCalendarTime)
{
    // Month, day, hour, minute and second are zero-padded to two digits.
    EXPECT_EQ(formatStartTime({2021, 3, 5, 14, 7, 9}), "2021/03/05 14:07:09");
    EXPECT_EQ(formatStartTime({1987, 11, 30, 0, 0, 0}), "1987/11/30 00:00:00");
}

TEST(AggregationText, YearsAreSpokenInParts)
{
    using names = std::vector<std::string>;
    // Years from 1900 to 2099 are spoken. A round decade drops the units clip, 1900 ends in "0",
    // 2000 is one clip, and 20xx is "2000_" plus the rest. Years outside that span and month 0
    // give no clips.
    EXPECT_EQ(stockClips::year(1987), (names {"19", "80", "7"}));
    EXPECT_EQ(stockClips::year(1990), (names {"19", "90"}));
    EXPECT_EQ(stockClips::year(1900), (names {"19", "0"}));
    EXPECT_EQ(stockClips::year(2000), (names {"2000"}));
    EXPECT_EQ(stockClips::year(2099), (names {"2000_", "99"}));
    EXPECT_EQ(stockClips::year(1899), names {});
    EXPECT_EQ(stockClips::year(2100), names {});
    EXPECT_EQ(stockClips::month(0), names {});
}

// ---- runs that do not complete

TEST_F(AggregationTest, MissingClipStopsTheRunWithItsPathAndLeavesNoOutput)
{
    // "5" is the day clip in kFirstSpoken, so with timestampCalls 1 the run needs it. The error
    // text must be exactly this path, and onFinished must not be called.
    const std::string dayClip = (m_dir / "clips" / "5.au").string();
    fs::remove(dayClip);
    aggregationParameters p = request();
    p.timestampCalls = 1;
    bool finished = false;
    p.onFinished = [&](bool) { finished = true; };
    const auto inputs = inputsAsTheyAre();
    try {
        runAggregation(p);
        FAIL() << "the run went through";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(std::string(e.what()), dayClip);
    }
    EXPECT_FALSE(finished);
    EXPECT_FALSE(fs::exists(output()));
    EXPECT_FALSE(fs::exists(temporary()));
    EXPECT_EQ(inputsAsTheyAre(), inputs);
}

TEST_F(AggregationTest, FailedRunKeepsAnEarlierOutputAsItWas)
{
    // The earlier output must be byte-identical after a run that fails on a missing third
    // recording.
    XavFixture().audio(bytes(4000, 0x11)).writeTo(output());
    const bytes before = readFileBytes(output());
    aggregationParameters p = request();
    p.entries[2].path = (m_dir / "missing.au").string();
    EXPECT_THROW(runAggregation(p), std::runtime_error);
    EXPECT_EQ(readFileBytes(output()), before);
    EXPECT_FALSE(fs::exists(temporary()));
}

TEST_F(AggregationTest, InterruptedRunLeavesNoOutput)
{
    // With equalizing, the stop comes from onAnalyzing during the analysis pass; without it, the
    // stop comes from onAppending.
    for (const bool equalize : {false, true}) {
        SCOPED_TRACE(equalize);
        std::stop_source stop;
        aggregationParameters p = request();
        p.equalizeVolume = equalize;
        p.interruption = stop.get_token();
        // Stop once the second recording is under way.
        const auto stopAtSecond = [&](const std::string &path) {
            if (path == recording(1))
                stop.request_stop();
        };
        (equalize ? p.onAnalyzing : p.onAppending) = stopAtSecond;
        bool finished = false;
        p.onFinished = [&](bool) { finished = true; };
        EXPECT_THROW(runAggregation(p), aggregationInterrupted);
        EXPECT_FALSE(finished);
        EXPECT_FALSE(fs::exists(output()));
        EXPECT_FALSE(fs::exists(temporary()));
    }
}

TEST_F(AggregationTest, StopWhileARecordingIsAppendedEndsTheRunThere)
{
    // A long recording must not hold up a stop until it is appended whole:
    // here the last one, after which no interruption point between entries comes.
    std::stop_source stop;
    aggregationParameters p = request();
    p.interruption = stop.get_token();
    p.onAppending = [&](const std::string &path) {
        if (path == recording(2))
            stop.request_stop();
    };
    EXPECT_THROW(runAggregation(p), aggregationInterrupted);
    EXPECT_FALSE(fs::exists(output()));
    EXPECT_FALSE(fs::exists(temporary()));
}

TEST_F(AggregationTest, StaleTemporaryFileLendsNothingToTheOutput)
{
    // A leftover scratch file with notes and 100000 bytes; the output must still hold recording
    // 0's audio and nothing else.
    XavFixture().value("NOTES", "stale").audio(bytes(100000, 0x33)).writeTo(temporary());
    aggregationParameters p = request();
    p.entries.resize(1);
    runAggregation(p);
    EXPECT_EQ(outputAudio(), expected({"r0"}));
}

// ---- the stream form

namespace {

// Logs callbacks in order: blocks keep their bytes, silence is logged as a seconds string, and
// finish comes last.
struct recordingSink final : auAggregator::streamCallback {
    std::vector<std::string> events;
    bytes audio;
    void block(std::span<const std::uint8_t> b) override
    {
        audio.insert(audio.end(), b.begin(), b.end());
        events.push_back("block");
    }
    void silence(double seconds) override { events.push_back("silence " + std::to_string(seconds)); }
    void finish() override { events.push_back("finish"); }
};

} // namespace

TEST_F(AggregationTest, StreamRunHandsEverythingToTheSink)
{
    auto sink = std::make_shared<recordingSink>();
    aggregationParameters p = request();
    p.entries.resize(2);
    // With no recording file written, the sink is the only destination.
    p.writeRecordingFile = false;
    p.streamSink = sink;
    p.timestampCalls = 1;
    p.stretchToRealtime = true;
    p.entries[1].stretchSeconds = 1.5;
    runAggregation(p);
    EXPECT_EQ(sink->audio, expected(join({kFirstSpoken, {"r0", "r1"}})));
    EXPECT_EQ(sink->events.back(), "finish");
    // Stretching reaches the sink as a single 1.5 s silence event rather than as bytes in the
    // audio; std::to_string prints six decimals.
    EXPECT_EQ(std::count(sink->events.begin(), sink->events.end(), "silence 1.500000"), 1);
    EXPECT_FALSE(fs::exists(output()));
}
