#include "ContextMenuHeaderView.h"
#include "RecordingTextFormats.h"
#include "RecordingsTableWidgetManager.h"
#include "SelectionHelper.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace {

const QDateTime kNoon(QDate(2024, 3, 5), QTime(12, 0));

std::shared_ptr<RecordingInfo> makeRecord(const QString &name, const QDateTime &start = kNoon)
{
    auto record = std::make_shared<RecordingInfo>();
    record->path = QStringLiteral("/rec/Line 1/20240305/") + name + QStringLiteral(".au");
    record->lineName = QStringLiteral("Line 1");
    record->start = start;
    record->length = 75;
    record->direction = incoming;
    record->number = QStringLiteral("2125550199");
    record->notes = name;
    return record;
}

std::vector<RecordingInfoPtr> makeRecords(int count)
{
    std::vector<RecordingInfoPtr> records;
    records.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        auto record = std::make_shared<RecordingInfo>();
        record->path = QString::number(i);
        records.push_back(std::move(record));
    }
    return records;
}

QStringList rowTexts(const QTableWidget &table, int row)
{
    QStringList texts;
    for (int column = 0; column < table.columnCount(); ++column)
        texts << table.model()->index(row, column).data().toString();
    return texts;
}

} // namespace

class RecordingsTableTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_table = std::make_unique<QTableWidget>();
        m_table->resize(900, 400);
        m_manager = std::make_unique<RecordingsTableWidgetManager>(m_table.get());
    }
    void cleanup()
    {
        m_manager.reset();
        m_table.reset();
    }

    void textForms_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0 s") << "duration" << "0" << "00:00";
        QTest::newRow("75 s") << "duration" << "75" << "01:15";
        QTest::newRow("75 s, hours forced") << "duration+h" << "75" << "00:01:15";
        QTest::newRow("3725 s") << "duration" << "3725" << "01:02:05";
        QTest::newRow("86399 s") << "duration" << "86399" << "23:59:59";
        QTest::newRow("90000 s") << "duration" << "90000" << "01:01:00:00";
        QTest::newRow("empty") << "phone" << "" << "";
        QTest::newRow("4 digits") << "phone" << "1234" << "1234";
        QTest::newRow("5 digits") << "phone" << "12345" << "1-2345";
        QTest::newRow("7 digits") << "phone" << "5551234" << "555-1234";
        QTest::newRow("8 digits") << "phone" << "12345678" << "(1) 234-5678";
        QTest::newRow("10 digits") << "phone" << "2125550199" << "(212) 555-0199";
        QTest::newRow("11 digits") << "phone" << "12125550199" << "1 (212) 555-0199";
        QTest::newRow("12 digits") << "phone" << "121255501990" << "12 (125) 550-1990";
        QTest::newRow("private marker") << "phone" << "<PRIVATE>" << "<PRIVATE>";
        QTest::newRow("digits and tones") << "phone" << "*725551234#" << "*725551234#";
    }
    void textForms()
    {
        QFETCH(QString, kind);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        if (kind == QLatin1String("phone"))
            QCOMPARE(formatPhoneNumber(input), expected);
        else
            QCOMPARE(formatDuration(input.toLongLong(), kind.endsWith(QLatin1String("+h"))), expected);
    }

    void datesRenderAsTheirPattern_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::newRow("midnight") << QDateTime(QDate(2024, 3, 5), QTime(0, 5, 9));
        QTest::newRow("morning") << QDateTime(QDate(2020, 8, 8), QTime(2, 20, 20));
        QTest::newRow("noon") << QDateTime(QDate(1999, 12, 31), QTime(12, 0));
        QTest::newRow("evening") << QDateTime(QDate(2050, 1, 1), QTime(23, 59, 59));
        QTest::newRow("early year") << QDateTime(QDate(812, 6, 1), QTime(13, 1, 2));
        QTest::newRow("invalid") << QDateTime();
    }
    void datesRenderAsTheirPattern()
    {
        QFETCH(QDateTime, value);
        for (bool timeFormat24 : {true, false})
            QCOMPARE(formatDateTime(value, timeFormat24), value.toString(dateTimeDisplayPattern(timeFormat24)));
    }

    void addingAnExistingPathRefreshesItsRow()
    {
        const auto first = makeRecord(QStringLiteral("a"));
        QVERIFY(m_manager->addRecording(first));
        QCOMPARE(rowTexts(*m_table, 0),
            QStringList({"03/05/2024 12:00:00", "Line 1", "IN", "01:15", "(212) 555-0199", "", "", "", "a"}));
        for (int column = 0; column < RecordingsTableWidgetManager::ColumnCount; ++column) {
            // Empty cells of a plain row have no item.
            if (const QTableWidgetItem *cell = m_table->item(0, column))
                QCOMPARE(cell->data(RecordingsTableWidgetManager::kPathRole).toString(), first->path);
        }

        auto newer = std::make_shared<RecordingInfo>(*first);
        newer->notes = QStringLiteral("called back");
        newer->direction.reset();
        QVERIFY(!m_manager->addRecording(newer));
        QCOMPARE(m_manager->rowCount(), 1);
        QCOMPARE(m_table->item(0, RecordingsTableWidgetManager::ColNotes)->text(), QStringLiteral("called back"));
        QCOMPARE(rowTexts(*m_table, 0).at(RecordingsTableWidgetManager::ColDirection), QString());
        QCOMPARE(m_manager->recordAt(0), RecordingInfoPtr(newer));

        // The same path twice in one batch gives one row showing the later record.
        auto again = std::make_shared<RecordingInfo>(*makeRecord(QStringLiteral("b")));
        auto later = std::make_shared<RecordingInfo>(*again);
        later->notes = QStringLiteral("later");
        QCOMPARE(m_manager->addRecordings({again, later}), 1);
        QCOMPARE(m_manager->rowCount(), 2);
        QCOMPARE(rowTexts(*m_table, 1).last(), QStringLiteral("later"));
        QVERIFY(!m_manager->updateRecording(makeRecord(QStringLiteral("unknown"))));
    }

    void removingARowKeepsTheOthersFound()
    {
        const auto a = makeRecord(QStringLiteral("a"));
        const auto b = makeRecord(QStringLiteral("b"));
        const auto c = makeRecord(QStringLiteral("c"));
        m_manager->addRecordings({a, b, c});
        m_manager->highlightRow(m_manager->rowOf(c->path), true);
        QVERIFY(m_manager->removeRecording(b->path));
        QVERIFY(!m_manager->removeRecording(b->path));
        QCOMPARE(m_manager->rowCount(), 2);
        QCOMPARE(m_manager->rowOf(b->path), -1);
        QCOMPARE(m_manager->recordAt(m_manager->rowOf(c->path)), RecordingInfoPtr(c));
        QCOMPARE(m_manager->highlightedRow(), m_manager->rowOf(c->path));
        QVERIFY(m_manager->removeRecording(c->path));
        QCOMPARE(m_manager->highlightedRow(), -1);
        QCOMPARE(m_manager->allRecords(), std::vector<RecordingInfoPtr>{a});
    }

    void inProgressRowTurnsNormalWhenFinished()
    {
        auto recording = makeRecord(QStringLiteral("live"));
        recording->inProgress = true;
        recording->length = -1;
        m_manager->addRecording(recording);
        QCOMPARE(rowTexts(*m_table, 0), QStringList({"03/05/2024 12:00:00", "Line 1", "IN PROGRESS", "", "", "", "", "", ""}));
        for (int column = 0; column < RecordingsTableWidgetManager::ColumnCount; ++column) {
            const QTableWidgetItem *cell = m_table->item(0, column);
            QCOMPARE(cell->foreground().color(), QColor(255, 0, 0));
            QVERIFY(cell->font().bold());
            QVERIFY(!(cell->flags() & Qt::ItemIsSelectable));
        }
        QVERIFY(!(m_table->item(0, 0)->flags() & Qt::ItemIsUserCheckable));
        QVERIFY(!m_table->item(0, 0)->data(Qt::CheckStateRole).isValid());
        m_table->selectAll();
        QVERIFY(m_manager->selectedRecords().empty());

        auto finished = std::make_shared<RecordingInfo>(*recording);
        finished->inProgress = false;
        finished->length = 3725;
        m_manager->addRecording(finished);
        QCOMPARE(m_table->item(0, RecordingsTableWidgetManager::ColDuration)->text(), QStringLiteral("01:02:05"));
        for (int column = 0; column < RecordingsTableWidgetManager::ColumnCount; ++column) {
            const QTableWidgetItem *cell = m_table->item(0, column);
            QVERIFY(cell->foreground().color() != QColor(255, 0, 0));
            QVERIFY(!cell->font().bold());
            QVERIFY(cell->flags() & Qt::ItemIsSelectable);
        }
        QVERIFY(m_table->item(0, 0)->flags() & Qt::ItemIsUserCheckable);
        QCOMPARE(m_table->item(0, 0)->checkState(), Qt::Unchecked);
    }

    void theTableRefusesTheRecordPastItsLimit()
    {
        const auto records = makeRecords(RecordingsTableWidgetManager::kMaxRows - 1);
        QCOMPARE(m_manager->addRecordings(records), RecordingsTableWidgetManager::kMaxRows - 1);
        QVERIFY(!m_manager->isFull());
        QCOMPARE(m_manager->addRecordings({makeRecord(QStringLiteral("last")), makeRecord(QStringLiteral("over"))}), 1);
        QVERIFY(m_manager->isFull());
        QVERIFY(!m_manager->addRecording(makeRecord(QStringLiteral("over"))));
        QCOMPARE(m_manager->rowCount(), RecordingsTableWidgetManager::kMaxRows);
        QCOMPARE(m_manager->rowOf(makeRecord(QStringLiteral("over"))->path), -1);

        // A full table still refreshes the rows it shows.
        auto last = makeRecord(QStringLiteral("last"));
        last->notes = QStringLiteral("refreshed");
        m_manager->addRecording(last);
        QCOMPARE(m_manager->recordAt(m_manager->rowOf(last->path))->notes, QStringLiteral("refreshed"));
    }

    void sortingPauseGrowsWithTheTable_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pause");
        QTest::newRow("empty") << 0 << 250;
        QTest::newRow("2500") << 2500 << 250;
        QTest::newRow("2600") << 2600 << 260;
        QTest::newRow("30000") << 30000 << 3000;
        QTest::newRow("50000") << 50000 << 5000;
        QTest::newRow("100000") << 100000 << 5000;
    }
    void sortingPauseGrowsWithTheTable()
    {
        QFETCH(int, rows);
        QFETCH(int, pause);
        QCOMPARE(RecordingsTableWidgetManager::sortingDelayFor(rows), pause);
    }

    void addingRowsHoldsSortingOffUntilTheTimer()
    {
        m_table->setSortingEnabled(true);
        m_manager->addRecordings(makeRecords(3000));
        QVERIFY(!m_table->isSortingEnabled());
        QVERIFY(m_manager->isSortingHeld());
        QCOMPARE(m_manager->sortingTimerInterval(), 250);
        m_manager->addRecording(makeRecord(QStringLiteral("one more")));
        QCOMPARE(m_manager->sortingTimerInterval(), 300);
        QTRY_VERIFY(m_table->isSortingEnabled());
    }

    void checkedRowsAreTheCheckedRecords()
    {
        std::vector<RecordingInfoPtr> records;
        for (const char *name : {"a", "b", "c"})
            records.push_back(makeRecord(QString::fromLatin1(name)));
        m_manager->addRecordings(records);
        QVERIFY(m_manager->checkedRecords().empty());
        m_table->item(2, 0)->setCheckState(Qt::Checked);
        m_table->item(0, 0)->setCheckState(Qt::Checked);
        QCOMPARE(m_manager->checkedRecords(), std::vector<RecordingInfoPtr>({records[0], records[2]}));
    }

    void sortingKeepsRowLookupsAndRowsWhole()
    {
        std::vector<RecordingInfoPtr> records;
        for (int hour : {15, 9, 11, 7})
            records.push_back(makeRecord(QStringLiteral("at%1").arg(hour), QDateTime(kNoon.date(), QTime(hour, 0))));
        m_manager->addRecordings(records);
        QCOMPARE(m_manager->rowOf(records[0]->path), 0);
        m_table->horizontalHeader()->setSortIndicator(RecordingsTableWidgetManager::ColDateTime, Qt::AscendingOrder);
        QTRY_VERIFY(m_table->isSortingEnabled());
        for (const auto &[row, name] : std::vector<std::pair<int, QString>>{{0, "at7"}, {1, "at9"}, {2, "at11"}, {3, "at15"}}) {
            QCOMPARE(m_manager->recordAt(row)->notes, name);
            QCOMPARE(m_manager->rowOf(m_manager->recordAt(row)->path), row);
        }

        // A refresh that moves its row in the sorted table keeps the row's cells together.
        auto moved = std::make_shared<RecordingInfo>(*records[0]);
        moved->start = QDateTime(kNoon.date(), QTime(6, 0));
        moved->lineName = QStringLiteral("Line 9");
        QVERIFY(m_manager->updateRecording(moved));
        QCOMPARE(m_manager->rowOf(moved->path), 0);
        QCOMPARE(rowTexts(*m_table, 0).mid(0, 2), QStringList({"03/05/2024 06:00:00", "Line 9"}));
        QCOMPARE(m_table->item(0, RecordingsTableWidgetManager::ColNotes)->text(), QStringLiteral("at15"));
        QCOMPARE(m_table->item(1, RecordingsTableWidgetManager::ColNotes)->text(), QStringLiteral("at7"));
    }

    void theMarkFollowsItsRowThroughSorting()
    {
        std::vector<RecordingInfoPtr> records;
        for (int hour : {15, 9, 11})
            records.push_back(makeRecord(QStringLiteral("at%1").arg(hour), QDateTime(kNoon.date(), QTime(hour, 0))));
        m_manager->addRecordings(records);
        m_manager->highlightRow(1, true);
        m_manager->highlightRow(0, true);
        QVERIFY(!m_manager->isRowHighlighted(1));
        QVERIFY(m_manager->isRowHighlighted(0));
        QCOMPARE(m_table->item(0, 3)->foreground().color(), QColor(Qt::white));

        m_table->horizontalHeader()->setSortIndicator(RecordingsTableWidgetManager::ColDateTime, Qt::AscendingOrder);
        QTRY_VERIFY(m_table->isSortingEnabled());
        QCOMPARE(m_manager->highlightedRow(), 2);
        QVERIFY(m_manager->isRowHighlighted(2));
        m_manager->reapplyPlayingIcon();
        m_manager->highlightRow(2, false);
        QCOMPARE(m_manager->highlightedRow(), -1);
        QVERIFY(!m_manager->isRowHighlighted(2));
    }

    void selectionHelperStepsInStartOrder()
    {
        std::vector<RecordingInfoPtr> records;
        for (int hour : {15, 9, 11, 7})
            records.push_back(makeRecord(QStringLiteral("at%1").arg(hour), QDateTime(kNoon.date(), QTime(hour, 0))));
        auto live = makeRecord(QStringLiteral("live"), QDateTime(kNoon.date(), QTime(10, 0)));
        live->inProgress = true;
        records.push_back(live);
        m_manager->addRecordings(records);

        SelectionHelper helper(*m_manager);
        helper.rebuild();
        QVERIFY(!helper.first());
        QVERIFY(!helper.last());

        // Rows 0 to 2 and the row in progress, which cannot be selected.
        m_table->setRangeSelected(QTableWidgetSelectionRange(0, 0, 2, RecordingsTableWidgetManager::ColumnCount - 1), true);
        m_table->setRangeSelected(QTableWidgetSelectionRange(4, 0, 4, RecordingsTableWidgetManager::ColumnCount - 1), true);
        QCOMPARE(m_manager->selectedRows(), QList<int>({0, 1, 2}));
        helper.rebuild();
        QCOMPARE(helper.first(), records[1]);
        QCOMPARE(helper.next(records[1]), records[2]);
        QCOMPARE(helper.next(records[2]), records[0]);
        QVERIFY(!helper.next(records[0]));
        QCOMPARE(helper.previous(records[0]), records[2]);
        QVERIFY(!helper.previous(records[1]));
        QCOMPARE(helper.last(), records[0]);
        QVERIFY(!helper.next(records[3]));
        QVERIFY(!helper.previous(nullptr));
    }

    void switchingTheTimeFormatRendersVisibleRows()
    {
        m_table->resize(900, 200);
        m_table->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_table.get()));
        std::vector<RecordingInfoPtr> records;
        for (int i = 0; i < 200; ++i)
            records.push_back(makeRecord(QString::number(i), QDateTime(kNoon.date(), QTime(13, 0))));
        m_manager->addRecordings(records);
        m_manager->setTimeFormat24(false);
        QCOMPARE(m_table->item(0, 0)->text(), QStringLiteral("03/05/2024 01:00:00 PM"));
        QCOMPARE(m_table->item(199, 0)->text(), QStringLiteral("03/05/2024 13:00:00"));
        m_table->scrollToBottom();
        QCOMPARE(m_table->item(199, 0)->text(), QStringLiteral("03/05/2024 01:00:00 PM"));
    }

    void theHeaderMenuNeverHidesTheLastColumn()
    {
        auto *header = qobject_cast<ContextMenuHeaderView *>(m_table->horizontalHeader());
        QVERIFY(header);
        for (int column = 1; column < RecordingsTableWidgetManager::ColumnCount; ++column) {
            std::unique_ptr<QMenu> menu(header->createColumnsMenu(nullptr));
            QCOMPARE(menu->actions().size(), int(RecordingsTableWidgetManager::ColumnCount));
            QVERIFY(menu->actions().at(0)->isEnabled());
            menu->actions().at(column)->trigger();
        }
        QCOMPARE(header->hiddenSectionCount(), RecordingsTableWidgetManager::ColumnCount - 1);
        std::unique_ptr<QMenu> menu(header->createColumnsMenu(nullptr));
        QAction *last = menu->actions().at(0);
        QCOMPARE(last->text(), QStringLiteral("Date/Time"));
        QVERIFY(last->isChecked());
        QVERIFY(!last->isEnabled());
        header->action_triggered(false); // without a sending action: nothing happens
        last->setEnabled(true);
        last->trigger();
        QVERIFY(!header->isSectionHidden(0));

        m_manager->setColumnVisibility(QList<bool>(RecordingsTableWidgetManager::ColumnCount, false));
        QVERIFY(!header->isSectionHidden(0));
        header->moveSection(0, 5);
        m_manager->resetColumns();
        QCOMPARE(header->hiddenSectionCount(), 0);
        QCOMPARE(header->visualIndex(0), 0);
    }

private:
    std::unique_ptr<QTableWidget> m_table;
    std::unique_ptr<RecordingsTableWidgetManager> m_manager;
};

QTEST_MAIN(RecordingsTableTest)
#include "tst_RecordingsTable.moc"
