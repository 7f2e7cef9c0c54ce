#include "RecordingPathIndex.h"

#include <QTest>

#include <vector>

class TestRecordingPathIndex : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void removedSlotsNeverFillTheTable()
    {
        // Paths come and go at a steady few: the slots they leave must not
        // pile up until a probe for an absent path finds no empty slot.
        std::vector<QString> paths;
        const auto pathOf = [&paths](int id) -> const QString & { return paths[size_t(id)]; };
        RecordingPathIndex index;
        for (int i = 0; i < 5000; ++i) {
            paths.push_back(QStringLiteral("/rec/%1.au").arg(i));
            index.insert(paths.back(), i);
            if (i >= 3)
                QCOMPARE(index.erase(paths[size_t(i - 3)], pathOf), i - 3);
            QCOMPARE(index.find(QStringLiteral("/rec/absent.au"), pathOf), RecordingPathIndex::kNone);
        }
        QCOMPARE(index.size(), size_t(3));
        for (int i = 0; i < 5000; ++i)
            QCOMPARE(index.find(paths[size_t(i)], pathOf), i < 4997 ? RecordingPathIndex::kNone : i);
        QCOMPARE(index.erase(paths[0], pathOf), RecordingPathIndex::kNone);
        index.clear();
        QCOMPARE(index.find(paths[4999], pathOf), RecordingPathIndex::kNone);
        QCOMPARE(index.size(), size_t(0));
    }
};

QTEST_GUILESS_MAIN(TestRecordingPathIndex)
#include "tst_RecordingPathIndex.moc"
