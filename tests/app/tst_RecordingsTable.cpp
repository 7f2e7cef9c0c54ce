/*
 * Qt Test cases for the recordings table manager, which fills a QTableView with one row per
 * recording path and keeps the rows, selection, check boxes and playing mark in step with later
 * refreshes, removals, sorting and quick search. Each test gets a fresh view and a manager built
 * on it in init(), adds records made by the helpers below, then inspects the model through the
 * view or through the manager's own lookups (rowOf, recordAt, selectedRows). The text formatting
 * helpers, the sorting delay rule, the header's column menu and the selection helper are checked
 * here as well. Sorting is held off by a timer after rows are added, so tests that sort either
 * wait for it with QTRY_VERIFY or turn sorting on themselves.
 */
#include "ContextMenuHeaderView.h"
#include "RecordingTextFormats.h"
#include "RecordingsTableWidgetManager.h"
#include "SelectionHelper.h"

#include <QAction>
#include <QMenu>
#include <QStyle>
#include <QSet>
#include <QSignalSpy>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

// Fixed start time shared by most records; the expected date strings below ("03/05/2024 12:00:00"
// and the like) are this value rendered, so changing it means changing those strings too.
const QDateTime kNoon(QDate(2024, 3, 5), QTime(12, 0));

// Builds a finished incoming record whose path, notes and start are the only parts that vary: the
// path is built from the name, so equal names give equal paths, which the manager treats as the
// same recording. The notes column repeats the name, which lets tests find a row's record by its
// notes. Length 75 s shows as "01:15" and the number shows as "(212) 555-0199".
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

// Records whose path is just their index as text, so the paths are distinct but every other field
// keeps its default; used where only the row count matters.
std::vector<RecordingInfoPtr> makeRecords(int count)
{
    std::vector<RecordingInfoPtr> records;
    // Reserving avoids regrowth for the large counts some tests pass (up to a few thousand).
    records.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        auto record = std::make_shared<RecordingInfo>();
        record->path = QString::number(i);
        records.push_back(std::move(record));
    }
    return records;
}

// Display text of every column in a row, in model column order, so a whole row can be compared
// with one list.
QStringList rowTexts(const QTableView &table, int row)
{
    QStringList texts;
    for (int column = 0; column < table.model()->columnCount(); ++column)
        texts << table.model()->index(row, column).data().toString();
    return texts;
}

// Reads through the view's model rather than the manager, so these checks see what the view would
// actually draw.
QVariant cellData(const QTableView &table, int row, int column, int role = Qt::DisplayRole)
{
    return table.model()->index(row, column).data(role);
}

QString cellText(const QTableView &table, int row, int column)
{
    return cellData(table, row, column).toString();
}

Qt::ItemFlags cellFlags(const QTableView &table, int row, int column)
{
    return table.model()->flags(table.model()->index(row, column));
}

// Goes through setData on column 0 with the check state role, the same path a click on the check
// box takes, rather than through a manager method.
void setChecked(QTableView &table, int row, bool checked)
{
    QVERIFY(table.model()->setData(table.model()->index(row, 0), checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
}

// Selects whole rows by spanning every column; Select adds to what is already selected, so two
// calls build one selection with a gap.
void selectRows(QTableView &table, int top, int bottom)
{
    QAbstractItemModel *model = table.model();
    table.selectionModel()->select(
        QItemSelection(model->index(top, 0), model->index(bottom, model->columnCount() - 1)), QItemSelectionModel::Select);
}

} // namespace

class RecordingsTableTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A fresh view and manager per test, so no rows, search text, sorting or hidden columns carry
    // over between tests. The size gives the view room for the autosize and visible-row checks.
    void init()
    {
        m_table = std::make_unique<QTableView>();
        m_table->resize(900, 400);
        m_manager = std::make_unique<RecordingsTableWidgetManager>(m_table.get());
    }
    // The manager was built on the view's pointer, so it is reset first, before the view it works
    // on is deleted.
    void cleanup()
    {
        m_manager.reset();
        m_table.reset();
    }

    // Rows marked "duration" go to formatDuration and "duration+h" forces the hours field; "phone"
    // rows go to formatPhoneNumber.
    void textForms_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0 s") << "duration" << "0" << "00:00";
        QTest::newRow("75 s") << "duration" << "75" << "01:15";
        QTest::newRow("75 s, hours forced") << "duration+h" << "75" << "00:01:15";
        // 3725 s is 1 h, 2 min and 5 s, so the hours field appears once the value reaches an hour
        // without being forced.
        QTest::newRow("3725 s") << "duration" << "3725" << "01:02:05";
        QTest::newRow("86399 s") << "duration" << "86399" << "23:59:59";
        // 90000 s is one day and one hour, so a fourth, leading field appears: 01:01:00:00.
        QTest::newRow("90000 s") << "duration" << "90000" << "01:01:00:00";
        QTest::newRow("empty") << "phone" << "" << "";
        QTest::newRow("4 digits") << "phone" << "1234" << "1234";
        // Phone grouping works from the right: the last four digits, then three before a hyphen,
        // then three in parentheses, and anything further left as a prefix before a space. With 12
        // digits, "121255501990" splits into "12", "125", "550" and "1990".
        QTest::newRow("5 digits") << "phone" << "12345" << "1-2345";
        QTest::newRow("7 digits") << "phone" << "5551234" << "555-1234";
        QTest::newRow("8 digits") << "phone" << "12345678" << "(1) 234-5678";
        QTest::newRow("10 digits") << "phone" << "2125550199" << "(212) 555-0199";
        QTest::newRow("11 digits") << "phone" << "12125550199" << "1 (212) 555-0199";
        QTest::newRow("12 digits") << "phone" << "121255501990" << "12 (125) 550-1990";
        // Input that is not all digits, such as a marker or a dial string with * and #, comes back
        // unchanged.
        QTest::newRow("private marker") << "phone" << "<PRIVATE>" << "<PRIVATE>";
        QTest::newRow("digits and tones") << "phone" << "*725551234#" << "*725551234#";
    }
    void textForms()
    {
        QFETCH(QString, kind);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // The kind string picks the function; for durations the input text is parsed with
        // toLongLong and the "+h" suffix becomes the force-hours flag.
        if (kind == QLatin1String("phone"))
            QCOMPARE(formatPhoneNumber(input), expected);
        else
            QCOMPARE(formatDuration(input.toLongLong(), kind.endsWith(QLatin1String("+h"))), expected);
    }

    // Covers times with zero padding, noon, the last second of a day, a year below 1000 and an
    // invalid value.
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
        // formatDateTime must agree with QDateTime::toString on the shared display pattern for
        // both the 24-hour and 12-hour forms, so the pattern function is the single source of the
        // format.
        for (bool timeFormat24 : {true, false})
            QCOMPARE(formatDateTime(value, timeFormat24), value.toString(dateTimeDisplayPattern(timeFormat24)));
    }

    void addingAnExistingPathRefreshesItsRow()
    {
        const auto first = makeRecord(QStringLiteral("a"));
        // Adding a new path returns true; the row shows the date, line, direction, duration and
        // formatted number, with empty DTMF, CID and caller name cells, and the notes last.
        QVERIFY(m_manager->addRecording(first));
        QCOMPARE(rowTexts(*m_table, 0),
            QStringList({"03/05/2024 12:00:00", "Line 1", "IN", "01:15", "(212) 555-0199", "", "", "", "a"}));
        // Every cell carries the record's path under kPathRole, not just column 0, so any index
        // the view hands back can be mapped to its record.
        for (int column = 0; column < RecordingsTableWidgetManager::ColumnCount; ++column) {
            QCOMPARE(cellData(*m_table, 0, column, RecordingsTableWidgetManager::kPathRole).toString(), first->path);
        }

        // A copy with the same path counts as the same recording: addRecording returns false, adds
        // no row and replaces the shown record and texts.
        auto newer = std::make_shared<RecordingInfo>(*first);
        newer->notes = QStringLiteral("called back");
        // Clearing the optional direction must clear the cell rather than keep the previous "IN".
        newer->direction.reset();
        QVERIFY(!m_manager->addRecording(newer));
        QCOMPARE(m_manager->rowCount(), 1);
        QCOMPARE(cellText(*m_table, 0, RecordingsTableWidgetManager::ColNotes), QStringLiteral("called back"));
        QCOMPARE(rowTexts(*m_table, 0).at(RecordingsTableWidgetManager::ColDirection), QString());
        QCOMPARE(m_manager->recordAt(0), RecordingInfoPtr(newer));

        // The same path twice in one batch gives one row showing the later record.
        auto again = std::make_shared<RecordingInfo>(*makeRecord(QStringLiteral("b")));
        auto later = std::make_shared<RecordingInfo>(*again);
        later->notes = QStringLiteral("later");
        // Within one batch the count of new rows is 1 and the later record wins, so duplicates are
        // handled in order rather than adding two rows.
        QCOMPARE(m_manager->addRecordings({again, later}), 1);
        QCOMPARE(m_manager->rowCount(), 2);
        QCOMPARE(rowTexts(*m_table, 1).last(), QStringLiteral("later"));
        // updateRecording only refreshes; a path the table has never seen gives false and adds
        // nothing.
        QVERIFY(!m_manager->updateRecording(makeRecord(QStringLiteral("unknown"))));
    }

    void removingARowKeepsTheOthersFound()
    {
        const auto a = makeRecord(QStringLiteral("a"));
        const auto b = makeRecord(QStringLiteral("b"));
        const auto c = makeRecord(QStringLiteral("c"));
        m_manager->addRecordings({a, b, c});
        // Marks c's row as playing so the test can see whether the mark follows c when a row above
        // it is removed.
        m_manager->highlightRow(m_manager->rowOf(c->path), true);
        QVERIFY(m_manager->removeRecording(b->path));
        // A second removal of the same path finds nothing and returns false.
        QVERIFY(!m_manager->removeRecording(b->path));
        QCOMPARE(m_manager->rowCount(), 2);
        QCOMPARE(m_manager->rowOf(b->path), -1);
        // Removing b shifts c up a row; the path lookup must follow that shift, and so must the
        // playing mark.
        QCOMPARE(m_manager->recordAt(m_manager->rowOf(c->path)), RecordingInfoPtr(c));
        QCOMPARE(m_manager->highlightedRow(), m_manager->rowOf(c->path));
        QVERIFY(m_manager->removeRecording(c->path));
        // Removing the marked row clears the mark to -1 rather than leaving it on a row that now
        // holds another record.
        QCOMPARE(m_manager->highlightedRow(), -1);
        QCOMPARE(m_manager->allRecords(), std::vector<RecordingInfoPtr>{a});
    }

    void inProgressRowTurnsNormalWhenFinished()
    {
        auto recording = makeRecord(QStringLiteral("live"));
        recording->inProgress = true;
        // A negative length is set for a recording still in progress, and its row is expected to
        // leave the duration empty.
        recording->length = -1;
        m_manager->addRecording(recording);
        // While in progress, the direction cell reads "IN PROGRESS" and the duration, number and
        // notes cells stay empty.
        QCOMPARE(rowTexts(*m_table, 0), QStringList({"03/05/2024 12:00:00", "Line 1", "IN PROGRESS", "", "", "", "", "", ""}));
        for (int column = 0; column < RecordingsTableWidgetManager::ColumnCount; ++column) {
            // Every cell of the in-progress row is red and bold and cannot be selected.
            QCOMPARE(cellData(*m_table, 0, column, Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
            QVERIFY(cellData(*m_table, 0, column, Qt::FontRole).value<QFont>().bold());
            QVERIFY(!(cellFlags(*m_table, 0, column) & Qt::ItemIsSelectable));
        }
        // Nor can it be checked: column 0 has no checkable flag and answers no check state at all.
        QVERIFY(!(cellFlags(*m_table, 0, 0) & Qt::ItemIsUserCheckable));
        QVERIFY(!cellData(*m_table, 0, 0, Qt::CheckStateRole).isValid());
        // Select all takes every row, but the in-progress row is not selectable, so no records
        // come back.
        m_table->selectAll();
        QVERIFY(m_manager->selectedRecords().empty());

        auto finished = std::make_shared<RecordingInfo>(*recording);
        finished->inProgress = false;
        finished->length = 3725;
        // Adding the finished copy by path turns the row normal: length 3725 shows as "01:02:05"
        // and the red, bold and unselectable states are all removed.
        m_manager->addRecording(finished);
        QCOMPARE(cellText(*m_table, 0, RecordingsTableWidgetManager::ColDuration), QStringLiteral("01:02:05"));
        for (int column = 0; column < RecordingsTableWidgetManager::ColumnCount; ++column) {
            QVERIFY(!cellData(*m_table, 0, column, Qt::ForegroundRole).isValid());
            QVERIFY(!cellData(*m_table, 0, column, Qt::FontRole).isValid());
            QVERIFY(cellFlags(*m_table, 0, column) & Qt::ItemIsSelectable);
        }
        // The check box appears once the row is finished, and it starts unchecked.
        QVERIFY(cellFlags(*m_table, 0, 0) & Qt::ItemIsUserCheckable);
        QCOMPARE(cellData(*m_table, 0, 0, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    }

    void theTableRefusesTheRecordPastItsLimit()
    {
        // A fresh manager starts at the default limit; the test then lowers it to keep the row
        // count small.
        QCOMPARE(m_manager->maxRows(), RecordingsTableWidgetManager::kDefaultMaxRows);
        constexpr int kMaxRows = 1500;
        m_manager->setMaxRows(kMaxRows);
        const auto records = makeRecords(kMaxRows - 1);
        // All 1499 records are new, so the count returned equals the batch size and the table is
        // one short of full.
        QCOMPARE(m_manager->addRecordings(records), kMaxRows - 1);
        QVERIFY(!m_manager->isFull());
        // The batch of two fills the last place with "last", and "over" is turned away, so the
        // count is 1 and the table is now full.
        QCOMPARE(m_manager->addRecordings({makeRecord(QStringLiteral("last")), makeRecord(QStringLiteral("over"))}), 1);
        QVERIFY(m_manager->isFull());
        QVERIFY(!m_manager->addRecording(makeRecord(QStringLiteral("over"))));
        QCOMPARE(m_manager->rowCount(), kMaxRows);
        QCOMPARE(m_manager->rowOf(makeRecord(QStringLiteral("over"))->path), -1);

        // A full table still refreshes the rows it shows.
        auto last = makeRecord(QStringLiteral("last"));
        last->notes = QStringLiteral("refreshed");
        // A record whose path is already shown is a refresh, which the limit does not block.
        m_manager->addRecording(last);
        QCOMPARE(m_manager->recordAt(m_manager->rowOf(last->path))->notes, QStringLiteral("refreshed"));
    }

    // Expected pauses are a tenth of the row count, no lower than 250 ms and no higher than 5000
    // ms: 2600 rows give 260 and 100000 rows stop at 5000.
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
        // Sorting is turned on first to show that adding rows switches it off until the timer runs
        // out.
        m_table->setSortingEnabled(true);
        m_manager->addRecordings(makeRecords(3000));
        QVERIFY(!m_table->isSortingEnabled());
        QVERIFY(m_manager->isSortingHeld());
        // After the batch the interval is 250, the value for an empty table; after one more add
        // with 3000 rows held it is 300. Both match sortingDelayFor of the count held before each
        // call.
        QCOMPARE(m_manager->sortingTimerInterval(), 250);
        m_manager->addRecording(makeRecord(QStringLiteral("one more")));
        QCOMPARE(m_manager->sortingTimerInterval(), 300);
        // QTRY_VERIFY runs the event loop until the timer turns sorting back on.
        QTRY_VERIFY(m_table->isSortingEnabled());
    }

    void checkedRowsAreTheCheckedRecords()
    {
        std::vector<RecordingInfoPtr> records;
        for (const char *name : {"a", "b", "c"})
            records.push_back(makeRecord(QString::fromLatin1(name)));
        m_manager->addRecordings(records);
        QVERIFY(m_manager->checkedRecords().empty());
        // Checks are set out of row order; checkedRecords still lists them in row order, row 0
        // before row 2.
        setChecked(*m_table, 2, true);
        setChecked(*m_table, 0, true);
        QCOMPARE(m_manager->checkedRecords(), std::vector<RecordingInfoPtr>({records[0], records[2]}));
    }

    void sortingKeepsRowLookupsAndRowsWhole()
    {
        std::vector<RecordingInfoPtr> records;
        // Starts out of order (15, 9, 11, 7 o'clock), so an ascending sort by date gives the order
        // 7, 9, 11, 15.
        for (int hour : {15, 9, 11, 7})
            records.push_back(makeRecord(QStringLiteral("at%1").arg(hour), QDateTime(kNoon.date(), QTime(hour, 0))));
        m_manager->addRecordings(records);
        // Before any sort the rows follow the order of insertion.
        QCOMPARE(m_manager->rowOf(records[0]->path), 0);
        // Changing the sort indicator asks for a sort, which waits for the held sorting to come
        // back on.
        m_table->horizontalHeader()->setSortIndicator(RecordingsTableWidgetManager::ColDateTime, Qt::AscendingOrder);
        QTRY_VERIFY(m_table->isSortingEnabled());
        for (const auto &[row, name] : std::vector<std::pair<int, QString>>{{0, "at7"}, {1, "at9"}, {2, "at11"}, {3, "at15"}}) {
            QCOMPARE(m_manager->recordAt(row)->notes, name);
            // After the sort, rowOf for each record must give back the row recordAt read it from,
            // so the path index moved with the rows.
            QCOMPARE(m_manager->rowOf(m_manager->recordAt(row)->path), row);
        }

        // A refresh that moves its row in the sorted table keeps the row's cells together.
        auto moved = std::make_shared<RecordingInfo>(*records[0]);
        // Moving the first record from 15:00 to 6:00 in the sorted table moves its row from the
        // bottom to the top.
        moved->start = QDateTime(kNoon.date(), QTime(6, 0));
        moved->lineName = QStringLiteral("Line 9");
        QVERIFY(m_manager->updateRecording(moved));
        QCOMPARE(m_manager->rowOf(moved->path), 0);
        QCOMPARE(rowTexts(*m_table, 0).mid(0, 2), QStringList({"03/05/2024 06:00:00", "Line 9"}));
        // The notes cell still says "at15" next to the new time and line, so the row moved as a
        // whole, and the old top row "at7" moved down to row 1.
        QCOMPARE(cellText(*m_table, 0, RecordingsTableWidgetManager::ColNotes), QStringLiteral("at15"));
        QCOMPARE(cellText(*m_table, 1, RecordingsTableWidgetManager::ColNotes), QStringLiteral("at7"));
    }

    void theMarkFollowsItsRowThroughSorting()
    {
        std::vector<RecordingInfoPtr> records;
        for (int hour : {15, 9, 11})
            records.push_back(makeRecord(QStringLiteral("at%1").arg(hour), QDateTime(kNoon.date(), QTime(hour, 0))));
        m_manager->addRecordings(records);
        // A second highlightRow with true moves the mark: only row 0 is marked afterwards.
        m_manager->highlightRow(1, true);
        m_manager->highlightRow(0, true);
        QVERIFY(!m_manager->isRowHighlighted(1));
        QVERIFY(m_manager->isRowHighlighted(0));
        // The marked row is drawn as white text on red; other rows have no background brush.
        QCOMPARE(cellData(*m_table, 0, 3, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::white));
        QCOMPARE(cellData(*m_table, 0, 3, Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 0, 0));
        QVERIFY(!cellData(*m_table, 1, 3, Qt::BackgroundRole).isValid());

        // Sorting by date ascending puts the 15 o'clock row, which held the mark at row 0, last of
        // the three, at row 2.
        m_table->horizontalHeader()->setSortIndicator(RecordingsTableWidgetManager::ColDateTime, Qt::AscendingOrder);
        QTRY_VERIFY(m_table->isSortingEnabled());
        QCOMPARE(m_manager->highlightedRow(), 2);
        QVERIFY(m_manager->isRowHighlighted(2));
        // Called after the sort to put the playing icon back on the marked row; the test then
        // expects unmarking row 2 to clear the mark.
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
        // A row in progress at 10:00 sits inside the range of the selected starts, to show it
        // never enters the steps even though it is selected along with the others.
        auto live = makeRecord(QStringLiteral("live"), QDateTime(kNoon.date(), QTime(10, 0)));
        live->inProgress = true;
        records.push_back(live);
        m_manager->addRecordings(records);

        SelectionHelper helper(*m_manager);
        // With nothing selected the helper has no first or last record.
        helper.rebuild();
        QVERIFY(!helper.first());
        QVERIFY(!helper.last());

        // Rows 0 to 2 and the row in progress, which cannot be selected.
        selectRows(*m_table, 0, 2);
        selectRows(*m_table, 4, 4);
        // Rows 0 to 2 are selected and row 4 is in progress, so selectedRows lists only 0, 1 and
        // 2.
        QCOMPARE(m_manager->selectedRows(), QList<int>({0, 1, 2}));
        helper.rebuild();
        // The helper steps in start order over the selected records: 9, then 11, then 15 o'clock,
        // regardless of row order.
        QCOMPARE(helper.first(), records[1]);
        QCOMPARE(helper.next(records[1]), records[2]);
        QCOMPARE(helper.next(records[2]), records[0]);
        // Stepping past either end gives null rather than wrapping around.
        QVERIFY(!helper.next(records[0]));
        QCOMPARE(helper.previous(records[0]), records[2]);
        QVERIFY(!helper.previous(records[1]));
        QCOMPARE(helper.last(), records[0]);
        // A record that is not selected, or null, has no neighbour.
        QVERIFY(!helper.next(records[3]));
        QVERIFY(!helper.previous(nullptr));
        // The player may hold an older state of a record, read again since with another start.
        auto reread = std::make_shared<RecordingInfo>(*records[2]);
        reread->start = kNoon.addDays(3);
        // The copy's start is three days later yet it still steps to the 15 o'clock record, so the
        // step follows where the selected record sits rather than the copy's new start.
        QCOMPARE(helper.next(reread), records[0]);
    }

    void switchingTheTimeFormatRendersVisibleRows()
    {
        // A short window shows only some of the 200 rows, so the check at the bottom covers rows
        // that were off screen when the format changed.
        m_table->resize(900, 200);
        m_table->show();
        // Waiting for the window to be exposed makes sure the view has laid out its visible rows
        // before the format is switched.
        QVERIFY(QTest::qWaitForWindowExposed(m_table.get()));
        std::vector<RecordingInfoPtr> records;
        for (int i = 0; i < 200; ++i)
            records.push_back(makeRecord(QString::number(i), QDateTime(kNoon.date(), QTime(13, 0))));
        m_manager->addRecordings(records);
        m_manager->setTimeFormat24(false);
        // The 12-hour form adds an AM/PM suffix: 13:00 shows as "01:00:00 PM".
        QCOMPARE(cellText(*m_table, 0, 0), QStringLiteral("03/05/2024 01:00:00 PM"));
        m_table->scrollToBottom();
        // After scrolling, the last row shows the 12-hour text as well, set by the earlier switch.
        QCOMPARE(cellText(*m_table, 199, 0), QStringLiteral("03/05/2024 01:00:00 PM"));
        m_manager->setTimeFormat24(true);
        QCOMPARE(cellText(*m_table, 199, 0), QStringLiteral("03/05/2024 13:00:00"));
    }

    void theHeaderMenuNeverHidesTheLastColumn()
    {
        // The manager is expected to replace the view's horizontal header with a
        // ContextMenuHeaderView.
        auto *header = qobject_cast<ContextMenuHeaderView *>(m_table->horizontalHeader());
        QVERIFY(header);
        // Triggers the menu action for each column from 1 to the last, hiding every column but the
        // date column, with a fresh menu each time so each sees the current state.
        for (int column = 1; column < RecordingsTableWidgetManager::ColumnCount; ++column) {
            std::unique_ptr<QMenu> menu(header->createColumnsMenu(nullptr));
            // The menu has one action per column, in column order.
            QCOMPARE(menu->actions().size(), int(RecordingsTableWidgetManager::ColumnCount));
            QVERIFY(menu->actions().at(0)->isEnabled());
            menu->actions().at(column)->trigger();
        }
        // All columns but the first are hidden, so the menu's action for the date column must stay
        // checked and be disabled.
        QCOMPARE(header->hiddenSectionCount(), RecordingsTableWidgetManager::ColumnCount - 1);
        std::unique_ptr<QMenu> menu(header->createColumnsMenu(nullptr));
        QAction *last = menu->actions().at(0);
        QCOMPARE(last->text(), QStringLiteral("Date/Time"));
        QVERIFY(last->isChecked());
        QVERIFY(!last->isEnabled());
        // Called directly with no sending action, so the slot has no column to act on and must
        // return without changes.
        header->action_triggered(false); // without a sending action: nothing happens
        last->setEnabled(true);
        // Even with the action forced enabled, triggering it leaves the only visible column shown.
        last->trigger();
        QVERIFY(!header->isSectionHidden(0));

        // Asking for every column to be hidden through the manager still keeps column 0 visible.
        m_manager->setColumnVisibility(QList<bool>(RecordingsTableWidgetManager::ColumnCount, false));
        QVERIFY(!header->isSectionHidden(0));
        header->moveSection(0, 5);
        // resetColumns shows every section again and puts moved columns back in their logical
        // order.
        m_manager->resetColumns();
        QCOMPARE(header->hiddenSectionCount(), 0);
        QCOMPARE(header->visualIndex(0), 0);
    }

    // The kind names the record: "done" is finished, "live" is in progress and "playing" is
    // finished and marked as playing. A role of -1 compares the cell's flags instead of its data.
    void cellsAnswerEveryRole_data()
    {
        // A finished call, a call in progress, the playing row.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("expected");
        const QVariant none;
        const QVariant red = QColor(255, 0, 0);
        const QVariant white = QColor(Qt::white);
        QTest::newRow("date text") << "done" << 0 << int(Qt::DisplayRole) << QVariant("03/05/2024 12:00:00");
        QTest::newRow("date check box") << "done" << 0 << int(Qt::CheckStateRole) << QVariant(int(Qt::Unchecked));
        // Only the date column of a finished row is checkable.
        QTest::newRow("date flags") << "done" << 0 << -1
                                    << QVariant(int(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable));
        QTest::newRow("line") << "done" << 1 << int(Qt::DisplayRole) << QVariant("Line 1");
        QTest::newRow("line flags") << "done" << 1 << -1 << QVariant(int(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        QTest::newRow("no check box off the date") << "done" << 1 << int(Qt::CheckStateRole) << none;
        QTest::newRow("direction out") << "done" << 2 << int(Qt::DisplayRole) << QVariant("OUT");
        // 90000 s is a day and an hour, giving four duration fields.
        QTest::newRow("duration") << "done" << 3 << int(Qt::DisplayRole) << QVariant("01:01:00:00");
        QTest::newRow("number grouped") << "done" << 4 << int(Qt::DisplayRole) << QVariant("555-1234");
        QTest::newRow("dtmf grouped") << "done" << 5 << int(Qt::DisplayRole) << QVariant("1 (212) 555-0199");
        QTest::newRow("cid short") << "done" << 6 << int(Qt::DisplayRole) << QVariant("1234");
        QTest::newRow("cid name") << "done" << 7 << int(Qt::DisplayRole) << QVariant("ACME");
        QTest::newRow("notes") << "done" << 8 << int(Qt::DisplayRole) << QVariant("done");
        // The path role is checked on the caller id column to show it is stored on every cell.
        QTest::newRow("path on every cell") << "done" << 6 << RecordingsTableWidgetManager::kPathRole
                                            << QVariant("/rec/Line 1/20240305/done.au");
        QTest::newRow("plain text colour") << "done" << 4 << int(Qt::ForegroundRole) << none;
        QTest::newRow("plain background") << "done" << 4 << int(Qt::BackgroundRole) << none;
        QTest::newRow("live date") << "live" << 0 << int(Qt::DisplayRole) << QVariant("03/05/2024 12:00:00");
        QTest::newRow("live no check box") << "live" << 0 << int(Qt::CheckStateRole) << none;
        QTest::newRow("live flags") << "live" << 0 << -1 << QVariant(int(Qt::ItemIsEnabled));
        QTest::newRow("live direction") << "live" << 2 << int(Qt::DisplayRole) << QVariant("IN PROGRESS");
        // A call in progress hides its number and notes but keeps its date.
        QTest::newRow("live number hidden") << "live" << 4 << int(Qt::DisplayRole) << QVariant(QString());
        QTest::newRow("live notes hidden") << "live" << 8 << int(Qt::DisplayRole) << QVariant(QString());
        QTest::newRow("live red") << "live" << 5 << int(Qt::ForegroundRole) << red;
        QTest::newRow("playing white") << "playing" << 5 << int(Qt::ForegroundRole) << white;
        QTest::newRow("playing on red") << "playing" << 0 << int(Qt::BackgroundRole) << red;
        QTest::newRow("playing keeps its text") << "playing" << 8 << int(Qt::DisplayRole) << QVariant("playing");
    }
    void cellsAnswerEveryRole()
    {
        QFETCH(QString, kind);
        QFETCH(int, column);
        QFETCH(int, role);
        QFETCH(QVariant, expected);
        // The record's notes and path take the kind's name, so the "notes" and "playing keeps its
        // text" rows expect the kind itself.
        auto record = makeRecord(kind);
        record->direction = outgoing;
        record->length = 90000;
        record->number = QStringLiteral("5551234");
        record->dtmf = QStringLiteral("12125550199");
        record->cid = QStringLiteral("1234");
        record->cidName = QStringLiteral("ACME");
        // Only "live" is in progress; "playing" stays finished and is marked after adding.
        record->inProgress = kind == QLatin1String("live");
        m_manager->addRecording(record);
        if (kind == QLatin1String("playing"))
            m_manager->highlightRow(0, true);
        // Flags are turned into an int so that both kinds of expected value fit one QVariant
        // column.
        QVariant actual = role < 0 ? QVariant(int(cellFlags(*m_table, 0, column))) : cellData(*m_table, 0, column, role);
        // Brushes are reduced to their colour so they can be compared with the QColor values in
        // the table; the exact type check leaves other values as they are.
        if (actual.canConvert<QBrush>() && actual.metaType() == QMetaType::fromType<QBrush>())
            actual = actual.value<QBrush>().color();
        QCOMPARE(actual, expected);
    }

    void sortOrdersMatchAReferenceSort_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("ascending");
        // Two rows per column, up and down, named by the column title.
        for (int column = 0; column < RecordingsTableWidgetManager::ColumnCount; ++column) {
            for (bool ascending : {true, false}) {
                const QByteArray name = RecordingsTableWidgetManager::columnTitles().at(column).toUtf8()
                    + (ascending ? " up" : " down");
                QTest::newRow(name.constData()) << column << ascending;
            }
        }
    }
    void sortOrdersMatchAReferenceSort()
    {
        QFETCH(int, column);
        QFETCH(bool, ascending);
        // Few distinct values, so that equal keys are common; mixed case;
        // long texts alike at the start; characters beyond Latin-1, and one
        // that folds into it.
        const QStringList words = {"alpha", "Beta", "beta", "", "gamma", "ALPHA", "delta 2", "delta 10", "Ünsal",
            "Deltaforce one", "deltaforce Two", "deltaforce", "DELTAFORCE ONE", "\u00ff", "\u03a9mega",
            "\u03c9mega x", "a\u0100b", "a\u00feb", "\u0130stanbul"};
        // Numbers with signs and stars, and longer than sixteen digits.
        const QStringList numberForms = {"%1", "+%1", "%1*", "#%1", "%1%1%1"};
        std::vector<RecordingInfoPtr> records;
        for (int i = 0; i < 120; ++i) {
            // Starts are in steps of ten minutes chosen by (i*37)%50, so starts repeat; i=2 gives
            // 74%50=24 steps, four hours after noon.
            auto record = makeRecord(QStringLiteral("r%1").arg(i), kNoon.addSecs(qint64((i * 37) % 50) * 600));
            record->lineName = words[(i * 7) % words.size()];
            record->notes = words[(i * 5) % words.size()];
            record->cidName = words[(i * 3) % words.size()];
            // Caller numbers come from (i*7919)%1000 times 1000003 in one of five forms; for i=1
            // that is 919*1000003=919002757 written as "+919002757".
            record->number = numberForms[i % numberForms.size()].arg((i * 7919) % 1000 * 1000003LL);
            // One record in four has no DTMF, and the others repeat only a few values, so many
            // keys are equal.
            record->dtmf = i % 4 ? numberForms[(i / 4) % numberForms.size()].arg(i % 13) : QString();
            record->cid = QString::number(i % 9);
            record->length = (i * 53) % 400;
            // A third of the records have no direction; the rest take the direction value i%2.
            record->direction = i % 3 == 0 ? std::optional<direction_t>() : std::optional<direction_t>(direction_t(i % 2));
            // Every seventeenth record is in progress: 0, 17 and so on up to 119, eight in all.
            record->inProgress = i % 17 == 0;
            records.push_back(record);
        }
        m_manager->addRecordings(records);
        // The sort order is set before sorting is turned on, so the first sort is done as the
        // setting takes effect, without waiting for the held timer.
        m_table->sortByColumn(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        m_table->setSortingEnabled(true);

        // What each column sorts by: dates and lengths as numbers, numbers
        // by their digits, texts without regard to case.
        const auto key = [column](const RecordingInfoPtr &r) -> std::pair<qint64, QString> {
            using M = RecordingsTableWidgetManager;
            switch (column) {
            case M::ColDateTime:
                return {r->start.toMSecsSinceEpoch(), {}};
            case M::ColDuration:
                return {r->inProgress ? -1 : r->length, {}};
            case M::ColLine:
                return {0, r->lineName.toCaseFolded()};
            case M::ColDirection:
                return {0, r->inProgress ? QStringLiteral("in progress") : !r->direction ? QString()
                            : *r->direction == incoming                               ? QStringLiteral("in")
                                                                                      : QStringLiteral("out")};
            default:
                break;
            }
            if (r->inProgress)
                return {0, {}};
            // Maps a column number to the record field shown in it; the first four are handled by
            // the switch above, so their entries are never read.
            const QString *field[] = {nullptr, nullptr, nullptr, nullptr, &r->number, &r->dtmf, &r->cid, &r->cidName, &r->notes};
            return {0, field[column]->toCaseFolded()};
        };
        const auto checkOrder = [&] {
            std::vector<RecordingInfoPtr> expected = records;
            // The stable sort keeps equal keys in insertion order; for descending the whole list
            // is reversed, so equal keys also come out in reverse insertion order, and the manager
            // must match that tie order exactly.
            std::stable_sort(expected.begin(), expected.end(),
                [&key](const RecordingInfoPtr &a, const RecordingInfoPtr &b) { return key(a) < key(b); });
            if (!ascending)
                std::reverse(expected.begin(), expected.end());
            QCOMPARE(m_manager->rowCount(), int(expected.size()));
            for (int row = 0; row < m_manager->rowCount(); ++row) {
                QCOMPARE(m_manager->recordAt(row)->path, expected[size_t(row)]->path);
                // Besides the order, each path must map back to its row, so the index is rebuilt
                // after every sort.
                QCOMPARE(m_manager->rowOf(expected[size_t(row)]->path), row);
            }
        };
        checkOrder();

        // Refreshes move their rows to their places, and lookups stay right.
        for (const size_t changedAt : {size_t(5), size_t(0), size_t(119), size_t(60)}) {
            auto changed = std::make_shared<RecordingInfo>(*records[changedAt]);
            const QString word = words[(changedAt + 4) % size_t(words.size())];
            changed->notes = changed->lineName = changed->cidName = word;
            changed->start = kNoon.addSecs(qint64(changedAt % 7) * 600);
            changed->length = qint64(changedAt % 11) * 40;
            changed->number = changed->dtmf = changed->cid = QString::number(changedAt % 5);
            changed->direction = outgoing;
            QVERIFY(m_manager->updateRecording(changed));
            // The reference list takes the new record so that checkOrder predicts the new place.
            records[changedAt] = changed;
            checkOrder();
        }
    }

    void selectionChecksAndTheMarkFollowTheirRecordsThroughASort()
    {
        std::vector<RecordingInfoPtr> records;
        for (int hour : {15, 9, 11, 7, 13})
            records.push_back(makeRecord(QStringLiteral("at%1").arg(hour), QDateTime(kNoon.date(), QTime(hour, 0))));
        m_manager->addRecordings(records);
        // Before sorting, rows follow insertion order: 15, 9, 11, 7 and 13 o'clock.
        selectRows(*m_table, 0, 1); // at15, at9
        setChecked(*m_table, 2, true); // at11
        m_manager->highlightRow(4, true); // at13
        // Set up after the selection is made, so only signals caused by the sort are counted.
        QSignalSpy selectionChanged(m_manager.get(), &RecordingsTableWidgetManager::selectionChanged);

        m_table->sortByColumn(RecordingsTableWidgetManager::ColDateTime, Qt::AscendingOrder);
        m_table->setSortingEnabled(true);
        QVERIFY(!selectionChanged.isEmpty());
        // Ascending by start the rows become 7, 9, 11, 13 and 15 o'clock, so the selected 9 and 15
        // o'clock records sit at rows 1 and 4, the checked 11 at row 2 and the mark at row 3.
        QCOMPARE(m_manager->selectedRows(), QList<int>({1, 4}));
        // Selected records paired with their start and listed earliest first: 9 o'clock, then 15.
        const auto byStart = m_manager->selectedRecordsByStart();
        QCOMPARE(byStart.size(), size_t(2));
        QCOMPARE(byStart[0].second, records[1]);
        QCOMPARE(byStart[1].second, records[0]);
        QCOMPARE(m_manager->checkedRecords(), std::vector<RecordingInfoPtr>({records[2]}));
        QCOMPARE(cellData(*m_table, 2, 0, Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(m_manager->highlightedRow(), 3);
        // The playing icon goes with the mark; every other row shows the empty one.
        const auto icon = [this](int row) {
            // Compares icons by cache key, so equal keys mean the same icon, not just a similar
            // image.
            return m_table->model()->headerData(row, Qt::Vertical, Qt::DecorationRole).value<QIcon>().cacheKey();
        };
        QVERIFY(icon(3) != icon(0));
        QCOMPARE(icon(0), icon(4));

        m_table->sortByColumn(RecordingsTableWidgetManager::ColDateTime, Qt::DescendingOrder);
        // Descending, the order is 15, 13, 11, 9 and 7 o'clock: selected rows 0 and 3 and the mark
        // at row 1, with the check still on the 11 o'clock record.
        QCOMPARE(m_manager->selectedRows(), QList<int>({0, 3}));
        QCOMPARE(m_manager->highlightedRow(), 1);
        QCOMPARE(m_manager->checkedRecords(), std::vector<RecordingInfoPtr>({records[2]}));
    }

    void removingARecordDropsItsRow()
    {
        std::vector<RecordingInfoPtr> records;
        for (int hour : {15, 9, 11})
            records.push_back(makeRecord(QStringLiteral("at%1").arg(hour), QDateTime(kNoon.date(), QTime(hour, 0))));
        m_manager->addRecordings(records);
        // Marks the row that is about to be removed, to check the mark is cleared with it.
        m_manager->highlightRow(1, true);
        QVERIFY(m_manager->removeRecording(records[1]->path));
        QVERIFY(!m_manager->removeRecording(records[1]->path));
        QCOMPARE(m_manager->rowCount(), 2);
        QCOMPARE(m_manager->highlightedRow(), -1);
        // The 11 o'clock record moves up from row 2 to row 1 once the row above it is gone.
        QCOMPARE(m_manager->rowOf(records[2]->path), 1);
        QCOMPARE(m_manager->rowOf(records[1]->path), -1);
        // The path can come back.
        QVERIFY(m_manager->addRecording(records[1]));
        // A removed path can be added again as a new row; without sorting it goes to the end, at
        // row 2.
        QCOMPARE(m_manager->rowOf(records[1]->path), 2);
    }

    void pathsAreFoundThroughGrowthRemovalsAndReuse()
    {
        // Enough records that the path index grows several times, and
        // removals whose places later paths take again.
        const auto record = [](int i) { return makeRecord(QStringLiteral("p%1").arg(i), kNoon.addSecs(i)); };
        std::vector<RecordingInfoPtr> first;
        for (int i = 0; i < 3000; ++i)
            first.push_back(record(i));
        QCOMPARE(m_manager->addRecordings(first), 3000);
        for (int i = 0; i < 3000; i += 2)
            QVERIFY(m_manager->removeRecording(first[size_t(i)]->path));
        for (int round = 0; round < 2; ++round) {
            std::vector<RecordingInfoPtr> again;
            for (int i = 0; i < 4000; ++i)
                again.push_back(record(i));
            // The removed paths and the new ones come back, the others are refreshes.
            QCOMPARE(m_manager->addRecordings(again), round == 0 ? 2500 : 0);
        }
        QCOMPARE(m_manager->recordCount(), 4000);
        QSet<int> rows;
        for (int i = 0; i < 4000; ++i) {
            const int row = m_manager->rowOf(QStringLiteral("/rec/Line 1/20240305/p%1.au").arg(i));
            QVERIFY2(row >= 0, qPrintable(QString::number(i)));
            QCOMPARE(m_manager->recordAt(row)->notes, QStringLiteral("p%1").arg(i));
            rows.insert(row);
        }
        // 4000 distinct rows show that no two paths share a row after growth and reuse.
        QCOMPARE(rows.size(), 4000);
        for (int i = 0; i < 4000; ++i)
            QVERIFY(m_manager->removeRecording(QStringLiteral("/rec/Line 1/20240305/p%1.au").arg(i)));
        QCOMPARE(m_manager->recordCount(), 0);
        QCOMPARE(m_manager->rowOf(first[1]->path), -1);
        QVERIFY(m_manager->addRecording(first[1]));
        // Once every path is removed and the table is empty, a re-added path takes row 0.
        QCOMPARE(m_manager->rowOf(first[1]->path), 0);
    }

    void quickSearchListsTheMatchingRows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // An empty search lists every row in insertion order.
        QTest::newRow("empty lists all") << "" << QStringList({"a", "b", "c", "d"});
        QTest::newRow("number digits") << "5550199" << QStringList({"a"});
        // The number matches both as typed digits and as formatted text with parentheses and a
        // space.
        QTest::newRow("number as shown") << "(212) 555" << QStringList({"a"});
        QTest::newRow("caller name, other case") << "acme" << QStringList({"b"});
        QTest::newRow("dtmf") << "*72" << QStringList({"c"});
        // The caller id is matched in its formatted form too: "3105551212" shows as "(310)
        // 555-1212".
        QTest::newRow("cid") << "(310) 555-1" << QStringList({"c"});
        // Record b has number and caller id both "1"; its DTMF must still be found after those.
        QTest::newRow("dtmf after a repeated number") << "8005550100" << QStringList({"b"});
        QTest::newRow("notes") << "CALLED BACK" << QStringList({"d"});
        QTest::newRow("line") << "line 7" << QStringList({"c"});
        QTest::newRow("non-ASCII, other case") << "MÜLLER" << QStringList({"b"});
        QTest::newRow("common to all") << "line" << QStringList({"a", "b", "c", "d"});
        QTest::newRow("nothing") << "zzz" << QStringList();
        // The path, which contains "rec/", is not searched.
        QTest::newRow("not the path") << "rec/" << QStringList();
        // b's number "1" followed by its caller name would read "1acme" only if fields were
        // joined, so no match shows each field is searched on its own.
        QTest::newRow("not across fields") << "1acme" << QStringList();
        // The text spans the end of one record and the start of the next with a 0x1f character
        // between them; nothing must match across records.
        QTest::newRow("not across records") << QStringLiteral("a\x1fline 1") << QStringList();
    }
    void quickSearchListsTheMatchingRows()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        auto a = makeRecord(QStringLiteral("a"));
        auto b = makeRecord(QStringLiteral("b"));
        b->number = QStringLiteral("1");
        b->cid = b->number;
        b->dtmf = QStringLiteral("8005550100");
        b->cidName = QStringLiteral("Acme Müller");
        auto c = makeRecord(QStringLiteral("c"));
        c->number.clear();
        c->dtmf = QStringLiteral("*725551234#");
        c->cid = QStringLiteral("3105551212");
        c->lineName = QStringLiteral("Line 7");
        auto d = makeRecord(QStringLiteral("d"));
        d->number.clear();
        d->notes = QStringLiteral("d: called back");
        m_manager->addRecordings({a, b, c, d});
        QLineEdit box;
        // The manager follows the box's text, so typing into it sets the search.
        m_manager->setSearchBox(&box);
        box.setText(text);
        QStringList listed;
        for (int row = 0; row < m_manager->rowCount(); ++row)
            listed << m_manager->recordAt(row)->notes.left(1);
        QCOMPARE(listed, expected);
        QCOMPARE(m_manager->recordCount(), 4);
        // With no search the count text gives the total; otherwise it shows matching rows out of
        // all records.
        QCOMPARE(m_manager->countText(), text.isEmpty() ? QStringLiteral("Total recordings found: 4")
                                                        : QStringLiteral("%1 of 4 recordings").arg(expected.size()));
        // Escape in the box clears it and brings every row back.
        QTest::keyClick(&box, Qt::Key_Escape);
        QVERIFY(box.text().isEmpty());
        QCOMPARE(m_manager->rowCount(), 4);
    }

    void quickSearchFollowsTypingRefreshesAndTheSelection()
    {
        std::vector<RecordingInfoPtr> records;
        for (int i = 0; i < 6; ++i) {
            auto record = makeRecord(QStringLiteral("n%1").arg(i), kNoon.addSecs(i * 60));
            // Odd records are "Smith" and even ones "Smythe", so "sm" matches all six while "smi"
            // and "smy" each match three.
            record->cidName = i % 2 ? QStringLiteral("Smith") : QStringLiteral("Smythe");
            records.push_back(record);
        }
        m_manager->addRecordings(records);
        m_table->sortByColumn(RecordingsTableWidgetManager::ColDateTime, Qt::DescendingOrder);
        m_table->setSortingEnabled(true);
        selectRows(*m_table, 0, 5);
        setChecked(*m_table, 0, true); // n5
        m_manager->highlightRow(m_manager->rowOf(records[3]->path), true);
        // Makes the 3 o'clock record current without changing the selection, to check what happens
        // to the current index when its row is hidden.
        m_table->selectionModel()->setCurrentIndex(
            m_table->model()->index(m_manager->rowOf(records[3]->path), 0), QItemSelectionModel::NoUpdate);

        // Narrowing letter by letter, then widening again: rows that were
        // hidden come back unselected.
        struct Step {
            QString text;
            int rows;
            int selected;
        };
        // Each step gives the search text, the expected row count and how many selected records
        // remain. Narrowing to "smi" keeps three rows selected; "smy" brings back the even rows,
        // which were hidden and so return unselected, and the odd ones selected before are now
        // hidden. Widening to "" after that shows six rows and none selected.
        for (const Step &step : std::vector<Step>{{"s", 6, 6}, {"sm", 6, 6}, {"smi", 3, 3}, {"smith", 3, 3}, {"smy", 3, 0},
                 {"", 6, 0}, {"smith", 3, 0}}) {
            m_manager->setSearchText(step.text);
            QCOMPARE(m_manager->rowCount(), step.rows);
            QCOMPARE(int(m_manager->selectedRecords().size()), step.selected);
            // Rows stay sorted by start, newest first, at every step.
            for (int row = 1; row < step.rows; ++row)
                QVERIFY(m_manager->recordAt(row - 1)->start > m_manager->recordAt(row)->start);
            if (step.text == QLatin1String("smith"))
                QCOMPARE(m_manager->currentRecord(), RecordingInfoPtr(step.selected ? records[3] : nullptr));
        }
        m_manager->setSearchText(QStringLiteral("smith"));
        // The playing mark and the check survive the search changes and stay on their records.
        QCOMPARE(m_manager->recordAt(m_manager->highlightedRow()), RecordingInfoPtr(records[3]));
        QCOMPARE(m_manager->checkedRecords(), std::vector<RecordingInfoPtr>({records[5]}));

        // A refresh that no longer matches leaves the list, one that matches joins it in order.
        auto renamed = std::make_shared<RecordingInfo>(*records[1]);
        renamed->cidName = QStringLiteral("Jones");
        // n1 no longer matches "smith", so its row leaves and two remain: n5 and n3.
        m_manager->updateRecording(renamed);
        QCOMPARE(m_manager->rowCount(), 2);
        auto joined = std::make_shared<RecordingInfo>(*records[2]);
        joined->cidName = QStringLiteral("Smith");
        m_manager->updateRecording(joined);
        QCOMPARE(m_manager->rowCount(), 3);
        // n2 now matches; newest first the rows are n5, n3 and n2, so it joins at row 2.
        QCOMPARE(m_manager->rowOf(joined->path), 2);
        // New records that match appear, the others wait for the search to change.
        auto fresh = makeRecord(QStringLiteral("fresh"));
        fresh->cidName = QStringLiteral("smith jr");
        // Only "fresh" matches, through its caller name in another case; "other" is held but not
        // shown, so the rows become 4 out of 8 records.
        m_manager->addRecordings({fresh, makeRecord(QStringLiteral("other"))});
        QCOMPARE(m_manager->rowCount(), 4);
        QCOMPARE(m_manager->recordCount(), 8);
        QVERIFY(m_manager->rowOf(fresh->path) >= 0);
    }

    void quickSearchAgreesWithAPlainFilterAfterRefreshesAndRemovals()
    {
        // Enough rows that a narrowing search over a few of them ("r123" after
        // "r12") searches those one by one, while a wide one reads all texts in one pass.
        const QStringList names = {"Smith", "Jones", "Smythe", "Brown", "Meier", "Smithers", "Small", "Nash"};
        std::vector<std::shared_ptr<RecordingInfo>> records;
        for (int i = 0; i < 400; ++i) {
            auto record = makeRecord(QStringLiteral("r%1").arg(i), kNoon.addSecs(i));
            // Eight caller names repeat over 400 records, so "smith" matches both Smith and
            // Smithers.
            record->cidName = names.at(i % names.size());
            records.push_back(record);
        }
        // Converts the vector through its iterators to the vector type addRecordings takes.
        m_manager->addRecordings({records.begin(), records.end()});
        const auto check = [&](const QString &text) {
            m_manager->setSearchText(text);
            QStringList expected;
            for (const auto &record : records) {
                // Reference filter: the same case-insensitive match over the line name, the number
                // raw and formatted, the caller name and the notes. DTMF and caller id stay empty
                // in these records, so they are left out.
                for (const QString &field : {record->lineName, record->number, formatPhoneNumber(record->number),
                         record->cidName, record->notes}) {
                    if (field.contains(text, Qt::CaseInsensitive)) {
                        expected << record->path;
                        break;
                    }
                }
            }
            QStringList listed;
            for (int row = 0; row < m_manager->rowCount(); ++row)
                listed << m_manager->recordAt(row)->path;
            // Both lists are sorted by path, so only which rows are listed is compared, not their
            // order.
            expected.sort();
            listed.sort();
            QCOMPARE(listed, expected);
        };
        for (const QString &text : QStringList{"s", "sm", "smi", "smith", "", "r1", "r12", "r123", "", "zz", ""}) {
            check(text);
            // Stops at the first failing text so that later checks do not repeat the same failure.
            if (QTest::currentTestFailed())
                return;
        }
        // Refreshed records leave their old texts behind until the corpus is
        // compacted; neither the old texts nor removed records match.
        for (int round = 0; round < 3; ++round) {
            for (size_t i = 0; i < records.size(); i += 3) {
                auto changed = std::make_shared<RecordingInfo>(*records[i]);
                // Each round gives a third of the records a new caller name chosen by index and
                // round, so earlier searches become wrong if old texts are still matched.
                changed->cidName = names.at(qsizetype(i + size_t(round) * 5) % names.size());
                QVERIFY(m_manager->updateRecording(changed));
                records[i] = changed;
            }
            for (const QString &text : QStringList{"smith", "smi", "r12", "r123", "brown", "zz", ""}) {
                check(text);
                if (QTest::currentTestFailed())
                    return;
            }
        }
        std::vector<std::shared_ptr<RecordingInfo>> kept;
        for (size_t i = 0; i < records.size(); ++i) {
            // Odd records stay and even ones are removed, and the reference list keeps only the
            // kept ones.
            if (i % 2)
                kept.push_back(records[i]);
            else
                QVERIFY(m_manager->removeRecording(records[i]->path));
        }
        records = kept;
        for (const QString &text : QStringList{"s", "smit", "smithers", "r13", "r133", "l", ""})
            check(text);
    }

    void autosizeFitsHeadersWithTheirSortArrowAndBoldCells()
    {
        auto live = makeRecord(QStringLiteral("live"));
        live->inProgress = true;
        // An in-progress row makes its direction cell bold "IN PROGRESS", which the autosize must
        // fit.
        m_manager->addRecordings({live, makeRecord(QStringLiteral("x"))});
        m_table->horizontalHeader()->setSortIndicatorShown(true);
        m_manager->autosizeColumns();
        QFont bold = m_table->font();
        bold.setBold(true);
        const QFontMetrics cellMetrics(bold);
        // The direction column must be wider than the bold text plus 8 pixels, so it is measured
        // with the bold font rather than the table font.
        QVERIFY(m_table->columnWidth(RecordingsTableWidgetManager::ColDirection)
            > cellMetrics.horizontalAdvance(QStringLiteral("IN PROGRESS")) + 8);
        const QFontMetrics headerMetrics(m_table->horizontalHeader()->font());
        // The header's sort arrow takes PM_HeaderMarkSize pixels in the current style, which the
        // titles must leave room for.
        const int arrow = m_table->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, m_table->horizontalHeader());
        for (const int column : {int(RecordingsTableWidgetManager::ColDuration), int(RecordingsTableWidgetManager::ColLine)}) {
            const QString title = RecordingsTableWidgetManager::columnTitles().at(column);
            // Each checked header must fit its title, the arrow and 8 pixels of margin.
            QVERIFY2(m_table->columnWidth(column) >= headerMetrics.horizontalAdvance(title) + arrow + 8,
                qPrintable(title));
        }
    }

    void activatingARowInProgressStillReportsIt()
    {
        auto live = makeRecord(QStringLiteral("live"));
        live->inProgress = true;
        // The in-progress record is second, so its row is 1.
        m_manager->addRecordings({makeRecord(QStringLiteral("x")), live});
        QSignalSpy activated(m_manager.get(), &RecordingsTableWidgetManager::rowActivated);
        // What the view reports for a double click or Enter on the row.
        QMetaObject::invokeMethod(m_table.get(), "activated", Q_ARG(QModelIndex, m_table->model()->index(1, 3)));
        QCOMPARE(activated.size(), 1);
        // The manager reports the row even though it cannot be selected.
        QCOMPARE(activated.first().first().toInt(), 1);
        // Activating the row does not select it.
        QVERIFY(!m_manager->hasSelection() || m_manager->selectedRows().isEmpty());
    }

private:
    // Declared before the manager, so the default destruction order would also delete the manager
    // first.
    std::unique_ptr<QTableView> m_table;
    std::unique_ptr<RecordingsTableWidgetManager> m_manager;
};

QTEST_MAIN(RecordingsTableTest)
#include "tst_RecordingsTable.moc"
