/*
 * Checks RecordingsCopy, which copies recordings into a destination folder as plain copies, WAV
 * files or timestamped copies. Hooks let it ask about destinations that already exist and report
 * each copy, each failure and the running count. The fixture writes three recordings and fake
 * stock clips, and copy() wires the hooks to record all of these before running. The tests cover
 * the overwrite answers, a missing source, a failed timestamp, long names and stop requests, none
 * of which may leave part of a file behind.
 */
#include "Interruption.h"
#include "RecordingsCopy.h"
#include "stockClips.h"
#include "xavRecording.h"

#include "TempDir.h"
#include "WavReadBack.h"

#include <gtest/gtest.h>

using testsupport::audioPattern;
using testsupport::fakeClipAudio;
using testsupport::readFileBytes;
using testsupport::TempDir;
using testsupport::XavFixture;
namespace fs = std::filesystem;
using bytes = std::vector<std::uint8_t>;
using Answer = RecordingsCopy::Answer;
using Ending = RecordingsCopy::Ending;

namespace {

/// Three recordings on lines A, B, C started on 2021-03-05 14:07:09, fake
/// stock clips, and an output folder.
class RecordingsCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::writeFakeStockClips(m_dir / "clips", stockClips::all());
        fs::create_directory(m_dir / "out");
        for (int i = 0; i < 3; ++i) {
            const std::string line(1, char('A' + i));
            fs::create_directories(m_dir / line);
            const fs::path path = m_dir / line / ("14070" + std::to_string(i) + ".au");
            // Lengths of 400, 500 and 600 bytes with different pattern seeds keep the three
            // recordings' audio distinct.
            m_audio.push_back(audioPattern(400 + 100 * std::size_t(i), unsigned(i + 1)));
            XavFixture().value("DATE", "20210305").value("TIME", "140709").value("CHANNEL", line)
                .audio(m_audio.back()).writeTo(path);
            xavRecording rec(path.string());
            m_records.push_back(std::make_shared<const RecordingInfo>(path.string(), rec, Never));
        }
    }

    // Follows the copy naming: stem "14070i", the date and the line letter, e.g. i = 1 gives
    // "140701_20210305_B.au".
    fs::path destination(int i, const char *extension = ".au") const
    {
        return m_dir / "out" / ("14070" + std::to_string(i) + "_20210305_" + char('A' + i) + extension);
    }

    // Only the clip folder is given; the second field stays empty.
    TimestampAudio audio() const { return {QString::fromStdString((m_dir / "clips").string()), {}}; }

    /// Runs the copy answering questions from `answers` in turn.
    Ending copy(CopySettings settings, std::vector<Answer> answers = {})
    {
        RecordingsCopy::Hooks hooks;
        // Answers are handed out in the order of the questions; at() throws once the questions
        // outnumber the answers given.
        hooks.askOverwrite = [this, answers](const QString &destination) {
            asked.push_back(destination.toStdString());
            return answers.at(asked.size() - 1);
        };
        hooks.copied = [this](const QString &, const QString &destination) {
            copied.push_back(destination.toStdString());
        };
        // goOnAfterFailure is false unless a test sets it, so by default the first failure ends
        // the run as Stopped.
        hooks.failed = [this](const RecordingsCopy::Failure &failure) {
            failures.push_back(failure);
            return goOnAfterFailure;
        };
        hooks.handled = [this](int n) { handled.push_back(n); };
        // The folder is always set here, so tests pass {} for it.
        settings.destinationFolder = QString::fromStdString((m_dir / "out").string());
        return RecordingsCopy(settings, audio(), hooks).run(m_records);
    }

    // A planted destination is a 10-byte recording of 0x42; untouched() compares it with the same
    // fixture's bytes.
    void plantDestination(int i) const { XavFixture().audio(bytes(10, 0x42)).writeTo(destination(i)); }
    bool untouched(int i) const { return readFileBytes(destination(i)) == XavFixture().audio(bytes(10, 0x42)).bytes(); }

    TempDir m_dir;
    std::vector<bytes> m_audio;
    std::vector<RecordingInfoPtr> m_records;
    std::vector<std::string> asked;
    std::vector<std::string> copied;
    std::vector<RecordingsCopy::Failure> failures;
    std::vector<int> handled;
    bool goOnAfterFailure = false;
};

} // namespace

TEST_F(RecordingsCopyTest, PlainCopiesAreTheFilesBytes)
{
    // Default settings make a plain copy, which must match the source byte for byte.
    EXPECT_EQ(copy({}), Ending::Completed);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(readFileBytes(destination(i)), readFileBytes(m_records[std::size_t(i)]->path.toStdString()));
    // handled receives the count after each recording: 1, 2, 3.
    EXPECT_EQ(handled, (std::vector<int> {1, 2, 3}));
    EXPECT_EQ(copied.size(), 3u);
}

TEST_F(RecordingsCopyTest, WavCopiesDecodeToTheRecordings)
{
    // Settings are folder, timestamps, then WAV, as in copyMode.
    EXPECT_EQ(copy({{}, false, true}), Ending::Completed);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(readWithSox(destination(i, ".wav")).samples, referenceSamples(m_audio[std::size_t(i)]));
}

TEST_F(RecordingsCopyTest, TimestampedCopiesSpeakTheStartFirst)
{
    bytes spoken;
    // The spoken start is the fake clip audio of these clip names, in this order, for 2021-03-05
    // 14:07:09.
    for (const char *clip : {"2000_", "21", "mar", "5", "14", "7", "9"}) {
        const bytes a = fakeClipAudio(clip);
        spoken.insert(spoken.end(), a.begin(), a.end());
    }
    for (const bool wav : {false, true}) {
        SCOPED_TRACE(wav);
        ASSERT_EQ(copy({{}, true, wav}, {Answer::YesToAll}), Ending::Completed);
        bytes want = spoken;
        // After the spoken start comes the recording's audio, taken through the reference gain at
        // 1.0.
        const bytes body = testsupport::throughReferenceGain(m_audio[0], 1.0f);
        want.insert(want.end(), body.begin(), body.end());
        if (wav) {
            EXPECT_EQ(readWithSox(destination(0, ".wav")).samples, referenceSamples(want));
            continue;
        }
        xavRecording out(destination(0).string());
        // The buffer is 10 bytes larger than expected, so a longer output shows as a size
        // mismatch.
        bytes got(want.size() + 10);
        got.resize(std::size_t(out.audio.read(0, got.data(), std::int64_t(got.size()))));
        EXPECT_EQ(got, want);
        // Still the same call: its line and start time.
        EXPECT_EQ(out.source.channel.get(), "A");
        EXPECT_EQ(out.source.startTime.get(), CVEKDateTime(2021, 3, 5, 14, 7, 9));
    }
}

// One scenario of overwrite answers and what it must leave behind.
struct answerCase {
    const char *name;
    std::vector<Answer> answers;
    Ending ending;
    std::vector<bool> written; ///< per recording: its destination was (re)written
    std::size_t questions;
};

class RecordingsCopyAnswers : public RecordingsCopyTest, public ::testing::WithParamInterface<answerCase> { };

TEST_P(RecordingsCopyAnswers, ExistingDestinationsFollowTheAnswers)
{
    const answerCase &c = GetParam();
    // Destinations 0 and 2 already exist and 1 is free, so at most two questions arise.
    plantDestination(0);
    plantDestination(2);
    EXPECT_EQ(copy({}, c.answers), c.ending);
    EXPECT_EQ(asked.size(), c.questions);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const bool planted = i != 1;
        const bool written = c.written[std::size_t(i)];
        if (written)
            EXPECT_EQ(readFileBytes(destination(i)), readFileBytes(m_records[std::size_t(i)]->path.toStdString()));
        else if (planted)
            EXPECT_TRUE(untouched(i));
        else
            EXPECT_FALSE(fs::exists(destination(i)));
    }
}

// NoThenYes keeps 0, writes the free 1 without asking and overwrites 2. Abort stops at the first
// question with nothing written. YesThenAbort writes 0 and 1 and stops at 2.
INSTANTIATE_TEST_SUITE_P(Answers, RecordingsCopyAnswers,
    ::testing::Values(answerCase {"NoThenYes", {Answer::No, Answer::Yes}, Ending::Completed, {false, true, true}, 2},
        answerCase {"YesToAll", {Answer::YesToAll}, Ending::Completed, {true, true, true}, 1},
        // No to All skips even the recording whose destination is free.
        answerCase {"NoToAll", {Answer::NoToAll}, Ending::Completed, {false, false, false}, 1},
        answerCase {"Abort", {Answer::Abort}, Ending::Aborted, {false, false, false}, 1},
        answerCase {"YesThenAbort", {Answer::Yes, Answer::Abort}, Ending::Aborted, {true, true, false}, 2}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RecordingsCopyTest, SameDestinationTwiceAsksTheSecondTime)
{
    // Two lines' recordings of the same second, both without a line name.
    fs::copy_file(m_records[0]->path.toStdString(), (m_dir / "B" / "140700.au").string());
    std::vector<RecordingInfoPtr> twins;
    for (const fs::path &path : {m_dir / "A" / "140700.au", m_dir / "B" / "140700.au"}) {
        RecordingInfo r = *m_records[0];
        r.path = QString::fromStdString(path.string());
        r.lineName.clear();
        twins.push_back(std::make_shared<const RecordingInfo>(r));
    }
    m_records = twins;
    // The first copy takes the free destination, the second finds it taken and is refused with No,
    // so only one copy is made.
    EXPECT_EQ(copy({}, {Answer::No}), Ending::Completed);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], (m_dir / "out" / "140700_20210305_(No_Line).au").string());
    EXPECT_EQ(copied.size(), 1u);
}

TEST_F(RecordingsCopyTest, MissingSourceStopsTheCopy)
{
    // With the second source gone and goOnAfterFailure false, the run stops there: copy 0 exists
    // and recording 2 is never reached.
    fs::remove(m_records[1]->path.toStdString());
    EXPECT_EQ(copy({}), Ending::Stopped);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].reason.toStdString(), "File not found");
    EXPECT_EQ(failures[0].source, m_records[1]->path);
    EXPECT_EQ(failures[0].destination.toStdString(), destination(1).string());
    EXPECT_FALSE(failures[0].timestamping);
    EXPECT_TRUE(fs::exists(destination(0)));
    EXPECT_FALSE(fs::exists(destination(2)));
}

TEST_F(RecordingsCopyTest, FailedTimestampLeavesNoCopyAndGoesOn)
{
    // All three recordings start on the 5th, so removing that day's clip makes timestamping fail
    // for each one; the failure reason is the clip's path.
    const std::string dayClip = (m_dir / "clips" / "5.au").string();
    fs::remove(dayClip);
    goOnAfterFailure = true;
    for (const bool wav : {false, true}) {
        SCOPED_TRACE(wav);
        failures.clear();
        EXPECT_EQ(copy({{}, true, wav}), Ending::Completed);
        ASSERT_EQ(failures.size(), 3u);
        EXPECT_TRUE(failures[0].timestamping);
        EXPECT_EQ(failures[0].reason.toStdString(), dayClip);
    }
    // In neither mode does a failed timestamp leave a copy in out/.
    EXPECT_TRUE(fs::is_empty(m_dir / "out"));
}

// One copy mode: timestamps on or off, and WAV or .au.
struct copyMode {
    const char *name;
    bool timestamps;
    bool wav;
};

const copyMode kCopyModes[] = {{"Plain", false, false}, {"Wav", false, true}, {"Timestamped", true, false},
    {"TimestampedWav", true, true}};

class RecordingsCopyModes : public RecordingsCopyTest, public ::testing::WithParamInterface<copyMode> {
protected:
    CopySettings settings() const { return {{}, GetParam().timestamps, GetParam().wav}; }
    const char *extension() const { return GetParam().wav ? ".wav" : ".au"; }

    std::ptrdiff_t filesInOut() const
    {
        return std::distance(fs::directory_iterator(m_dir / "out"), fs::directory_iterator());
    }
};

TEST_P(RecordingsCopyModes, DestinationNamesUpToTheNameLimitAreWritten)
{
    // "_20210305_A" is 11 bytes plus a 3- or 4-byte extension. For 255 with ".wav", the source
    // stem is 240 letters, so the destination name is 255 bytes.
    const std::size_t suffix = std::string("_20210305_A").size() + std::string(extension()).size();
    for (const std::size_t length : {250u, 255u}) {
        SCOPED_TRACE(length);
        const fs::path source = m_dir / "A" / (std::string(length - suffix, 's') + ".au");
        fs::copy_file(m_records[0]->path.toStdString(), source);
        RecordingInfo record = *m_records[0];
        record.path = QString::fromStdString(source.string());
        // Only the long-named recording is copied.
        m_records = {std::make_shared<const RecordingInfo>(record)};
        copied.clear();

        EXPECT_EQ(copy(settings()), Ending::Completed);
        ASSERT_TRUE(failures.empty()) << failures.front().reason.toStdString();
        ASSERT_EQ(copied.size(), 1u);
        EXPECT_EQ(fs::path(copied[0]).filename().string().size(), length);
        EXPECT_GT(fs::file_size(copied[0]), 0u);
        fs::remove(copied[0]);
        // After its removal out/ is empty, so the copy left no temporary file.
        EXPECT_EQ(filesInOut(), 0);
    }
}

TEST_P(RecordingsCopyModes, StopWhileWritingLeavesNoPartOfTheCopy)
{
    // The copy was to replace an earlier one, which stays as it was.
    const fs::path target = destination(0, extension());
    XavFixture().audio(bytes(10, 0x42)).writeTo(target);
    const bytes before = readFileBytes(target);
    std::stop_source stop;
    // Stop is requested before the call, so copyRecording must throw OperationInterrupted for
    // every mode.
    stop.request_stop();
    EXPECT_THROW(copyRecording(*m_records[0], QString::fromStdString(target.string()), GetParam().wav,
                     GetParam().timestamps, audio(), stop.get_token()),
        OperationInterrupted);
    // The earlier file keeps its bytes, and no second file appears beside it.
    EXPECT_EQ(readFileBytes(target), before);
    EXPECT_EQ(filesInOut(), 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, RecordingsCopyModes, ::testing::ValuesIn(kCopyModes),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RecordingsCopyTest, StopEndsTheCopyAfterTheFinishedCopies)
{
    std::stop_source stop;
    RecordingsCopy::Hooks hooks;
    // Requests stop as soon as the first copy is reported, so the run ends before the second
    // recording.
    hooks.copied = [&](const QString &, const QString &destination) {
        copied.push_back(destination.toStdString());
        stop.request_stop();
    };
    // Failures are reported as going on, so only the stop can end this run.
    hooks.failed = [](const RecordingsCopy::Failure &) { return true; };
    hooks.handled = [this](int n) { handled.push_back(n); };
    RecordingsCopy copy({QString::fromStdString((m_dir / "out").string()), false, false}, audio(), hooks,
        stop.get_token());
    EXPECT_EQ(copy.run(m_records), Ending::Interrupted);
    EXPECT_EQ(copied, (std::vector<std::string> {destination(0).string()}));
    EXPECT_EQ(handled, (std::vector<int> {1}));
    EXPECT_TRUE(fs::exists(destination(0)));
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "out"), fs::directory_iterator()), 1);
    // The stop came between copies, so no destination was cut off mid-write.
    EXPECT_TRUE(copy.interruptedDestination().isEmpty());
}
