/*
 * Checks appendParameters, which turns the chosen recordings and AppendSettings into
 * aggregationParameters. It yields one entry per recording, sorted by start time, with path,
 * start, notes and a stretch length, and carries the settings and clip locations across. The
 * second test pins how the stretch is derived from each file's real audio length and the gap to
 * the next start.
 */
#include "RecordingsAppend.h"

#include "TempDir.h"
#include "XavFixture.h"

#include <gtest/gtest.h>

TEST(RecordingsAppend, EntriesFollowTheStartTimes)
{
    std::vector<RecordingInfoPtr> chosen;
    // Given out of order (c, a, b) so that the entries' order must come from the start times.
    for (const auto &[path, time] : {std::pair {"/r/c.au", QTime(10, 5)}, {"/r/a.au", QTime(9, 0)},
             {"/r/b.au", QTime(9, 30)}}) {
        RecordingInfo r;
        r.path = QString::fromUtf8(path);
        r.start = QDateTime(QDate(2021, 3, 5), time);
        r.notes = QStringLiteral("note of ") + r.path;
        chosen.push_back(std::make_shared<const RecordingInfo>(r));
    }
    AppendSettings settings {QStringLiteral("/out/all.au"), true, true, 2, 1};
    // The third argument is the clip folder and the organization file, which come back as
    // stockAudioFolder and organizationFile.
    const aggregationParameters p = appendParameters(chosen, settings, {QStringLiteral("/clips"), QStringLiteral("/org.au")});

    ASSERT_EQ(p.entries.size(), 3u);
    EXPECT_EQ(p.entries[0].path, "/r/a.au");
    EXPECT_EQ(p.entries[1].path, "/r/b.au");
    EXPECT_EQ(p.entries[2].path, "/r/c.au");
    EXPECT_EQ(p.entries[0].startTime, CVEKDateTime(2021, 3, 5, 9, 0, 0));
    EXPECT_EQ(p.entries[0].notes, "note of /r/a.au");
    // Stretched: 09:00 to 09:30 (these files do not exist, so no audio).
    EXPECT_EQ(p.entries[0].stretchSeconds, 1800.0);
    EXPECT_EQ(p.outputPath, "/out/all.au");
    EXPECT_TRUE(p.writeRecordingFile);
    EXPECT_TRUE(p.equalizeVolume);
    EXPECT_TRUE(p.stretchToRealtime);
    // The last two settings values come back as timestampCalls and endOfRecordingCalls.
    EXPECT_EQ(p.timestampCalls, 2);
    EXPECT_EQ(p.endOfRecordingCalls, 1);
    EXPECT_EQ(p.stockAudioFolder, "/clips");
    EXPECT_EQ(p.organizationFile, "/org.au");
}

TEST(RecordingsAppend, StretchFillsTheRealGapsBetweenCalls)
{
    testsupport::TempDir dir;
    struct call {
        const char *name;
        QTime start;
        std::size_t audioBytes;
    };
    // 2 s from 09:00:00, 1.5 s from 09:00:05, 1 s from 09:00:06 (overlaps the
    // one before), and one two hours later.
    const call calls[] = {{"a.au", QTime(9, 0, 0), 16000}, {"b.au", QTime(9, 0, 5), 12000},
        {"c.au", QTime(9, 0, 6), 8000}, {"d.au", QTime(11, 0, 0), 800}};
    std::vector<RecordingInfoPtr> chosen;
    for (const call &c : calls) {
        const std::string path = (dir / c.name).string();
        testsupport::XavFixture().audio(c.audioBytes, 0x55).writeTo(path);
        RecordingInfo r;
        r.path = QString::fromStdString(path);
        r.start = QDateTime(QDate(2021, 3, 5), c.start);
        r.length = qint64(c.audioBytes / 8000); // whole seconds, as scanned: not what the gap is made of
        chosen.push_back(std::make_shared<const RecordingInfo>(r));
    }
    // Stretching is on and there are no timestamp or end-of-recording calls.
    AppendSettings settings {QStringLiteral("/out/all.au"), false, true, 0, 0};
    const aggregationParameters p = appendParameters(chosen, settings, {});
    ASSERT_EQ(p.entries.size(), 4u);
    // At 8000 bytes a second, a lasts 2 s from 09:00:00 and b starts at 09:00:05, leaving a 3 s
    // gap. b ends at 09:00:06.5, after c's start, so its gap is 0. c ends at 09:00:07, about two
    // hours before d, so its gap is capped at 3600 s. d is last and gets 0.
    EXPECT_DOUBLE_EQ(p.entries[0].stretchSeconds, 3.0);
    EXPECT_DOUBLE_EQ(p.entries[1].stretchSeconds, 0.0);
    EXPECT_DOUBLE_EQ(p.entries[2].stretchSeconds, 3600.0); // capped at an hour
    EXPECT_DOUBLE_EQ(p.entries[3].stretchSeconds, 0.0);

    // With stretching off, every entry gets no stretch whatever the gaps.
    settings.stretch = false;
    for (const aggregationEntry &entry : appendParameters(chosen, settings, {}).entries)
        EXPECT_EQ(entry.stretchSeconds, 0.0);
}
