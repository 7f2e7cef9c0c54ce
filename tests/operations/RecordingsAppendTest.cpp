#include "RecordingsAppend.h"

#include <gtest/gtest.h>

TEST(RecordingsAppend, EntriesFollowTheStartTimes)
{
    std::vector<RecordingInfoPtr> chosen;
    for (const auto &[path, time] : {std::pair {"/r/c.au", QTime(10, 5)}, {"/r/a.au", QTime(9, 0)},
             {"/r/b.au", QTime(9, 30)}}) {
        RecordingInfo r;
        r.path = QString::fromUtf8(path);
        r.start = QDateTime(QDate(2021, 3, 5), time);
        r.notes = QStringLiteral("note of ") + r.path;
        chosen.push_back(std::make_shared<const RecordingInfo>(r));
    }
    AppendSettings settings {QStringLiteral("/out/all.au"), true, true, 2, 1};
    const aggregationParameters p = appendParameters(chosen, settings, {QStringLiteral("/clips"), QStringLiteral("/org.au")});

    ASSERT_EQ(p.entries.size(), 3u);
    EXPECT_EQ(p.entries[0].path, "/r/a.au");
    EXPECT_EQ(p.entries[1].path, "/r/b.au");
    EXPECT_EQ(p.entries[2].path, "/r/c.au");
    EXPECT_EQ(p.entries[0].startTime, CVEKDateTime(2021, 3, 5, 9, 0, 0));
    EXPECT_EQ(p.entries[0].notes, "note of /r/a.au");
    EXPECT_EQ(p.entries[0].stretchSeconds, 0.0);
    EXPECT_EQ(p.outputPath, "/out/all.au");
    EXPECT_TRUE(p.writeRecordingFile);
    EXPECT_TRUE(p.equalizeVolume);
    EXPECT_TRUE(p.stretchToRealtime);
    EXPECT_EQ(p.timestampCalls, 2);
    EXPECT_EQ(p.endOfRecordingCalls, 1);
    EXPECT_EQ(p.stockAudioFolder, "/clips");
    EXPECT_EQ(p.organizationFile, "/org.au");
}
