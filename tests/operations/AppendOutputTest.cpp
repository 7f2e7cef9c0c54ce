/*
 * Checks the append operation's guards on its output and inputs. appendOutputState sorts an output
 * path into Free, Existing or AmongInputs by comparing it with the chosen recordings.
 * requireReadableRecordings throws a runtime_error whose text names the unreadable path. A full
 * aggregation run must write outputs whose names reach 255 bytes. SetUp builds the recordings and
 * the extra files, and each test reaches them through m_records and stateOf.
 */
#include "AppendOutput.h"
#include "RecordingsAppend.h"
#include "stockClips.h"
#include "xavRecording.h"

#include "AudioReference.h"
#include "TempDir.h"
#include "XavFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using testsupport::TempDir;
using testsupport::XavFixture;
namespace fs = std::filesystem;

namespace {

/// Two recordings in "rec/", a file that is no input, and links to the first recording.
class AppendOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_dir / "rec");
        fs::create_directories(m_dir / "out");
        for (const char *name : {"a.au", "b.au"}) {
            // The two recordings differ in start time and in the audio pattern's seed (the file
            // name's first letter), so they cannot be mistaken for each other; each carries 300
            // bytes of audio.
            XavFixture()
                .value("DATE", "20210305")
                .value("TIME", name[0] == 'a' ? "090000" : "100000")
                .audio(testsupport::audioPattern(300, unsigned(name[0])))
                .writeTo(m_dir / "rec" / name);
            const std::string path = (m_dir / "rec" / name).string();
            xavRecording recording(path);
            // Each record is made from the file as xavRecording parses it, so m_records holds a
            // then b in that order.
            m_records.push_back(std::make_shared<const RecordingInfo>(path, recording, Never));
        }
        // other.au exists but is not a recording in m_records, so it must come out Existing rather
        // than AmongInputs.
        XavFixture().audio(10, 0x42).writeTo(m_dir / "out" / "other.au");
        // Both links reach a.au under another name in out/, so the input check must compare the
        // files themselves and not their path strings.
        fs::create_symlink(m_dir / "rec" / "a.au", m_dir / "out" / "symlink.au");
        fs::create_hard_link(m_dir / "rec" / "a.au", m_dir / "out" / "hardlink.au");
    }

    // Asks about one output path against both recordings.
    AppendOutputState stateOf(const fs::path &output) const
    {
        return appendOutputState(QString::fromStdString(output.string()), m_records);
    }

    TempDir m_dir;
    std::vector<RecordingInfoPtr> m_records;
};

} // namespace

TEST_F(AppendOutputTest, AnInputByAnyPathOrLinkIsRefused)
{
    EXPECT_EQ(stateOf(m_dir / "out" / "new.au"), AppendOutputState::Free);
    EXPECT_EQ(stateOf(m_dir / "out" / "other.au"), AppendOutputState::Existing);
    // Covers both inputs by their own paths, one path through ".." that resolves to a.au, and the
    // symbolic and hard links.
    for (const fs::path &input : {m_dir / "rec" / "a.au", m_dir / "rec" / "b.au",
             m_dir / "out" / ".." / "rec" / "a.au", m_dir / "out" / "symlink.au", m_dir / "out" / "hardlink.au"}) {
        SCOPED_TRACE(input);
        EXPECT_EQ(stateOf(input), AppendOutputState::AmongInputs);
    }
    // The refusal message must contain the path it is given.
    EXPECT_NE(outputAmongInputsText(QStringLiteral("/x/a.au")).indexOf(QStringLiteral("/x/a.au")), -1);
}

TEST_F(AppendOutputTest, AnUnreadableRecordingIsNamed)
{
    // Both fixture recordings exist, so nothing is thrown.
    EXPECT_NO_THROW(requireReadableRecordings(m_records));
    // Appends a copy of the first record with only its path changed, so any failure comes from
    // that path; yields what() or "no failure".
    const auto failureOf = [this](const fs::path &path) -> std::string {
        RecordingInfo record = *m_records[0];
        record.path = QString::fromStdString(path.string());
        auto records = m_records;
        records.push_back(std::make_shared<const RecordingInfo>(record));
        try {
            requireReadableRecordings(records);
        } catch (const std::runtime_error &e) {
            return e.what();
        }
        return "no failure";
    };
    const fs::path missing = m_dir / "rec" / "gone.au";
    // For a missing file the message is exactly its path.
    EXPECT_EQ(failureOf(missing), missing.string());
    const std::string folder = failureOf(m_dir / "out");
    // For a folder the message begins with the folder's path (rfind at position 0) and also
    // contains the word "folder".
    EXPECT_EQ(folder.rfind((m_dir / "out").string(), 0), 0u) << folder;
    EXPECT_NE(folder.find("folder"), std::string::npos) << folder;
}

TEST_F(AppendOutputTest, OutputNamesUpToTheNameLimitAreWritten)
{
    // The aggregation reads stock clips for its timestamp and end-of-recording calls, so fake
    // clips are written first.
    testsupport::writeFakeStockClips(m_dir / "clips", stockClips::all());
    for (const std::size_t length : {250u, 255u}) {
        SCOPED_TRACE(length);
        // length - 3 letters plus ".au" gives a name of exactly length bytes, here 250 and 255.
        const fs::path output = m_dir / "out" / (std::string(length - 3, 'o') + ".au");
        AppendSettings settings {QString::fromStdString(output.string()), false, false, 2, 2};
        runAggregation(appendParameters(
            m_records, settings, {QString::fromStdString((m_dir / "clips").string()), QString()}));
        xavRecording written(output.string());
        // More than 600 bytes, since the two inputs carry 300 bytes each before any clip audio is
        // added.
        EXPECT_GT(written.audio.dataSize.get(), 600);
        // Each output is removed so that the final count sees only the files SetUp made.
        fs::remove(output);
    }
    // Only other.au and the two links remain, so neither run left a stray file in out/.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "out"), fs::directory_iterator()), 3);
}
