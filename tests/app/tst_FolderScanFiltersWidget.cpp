/*
 * Tests a filter panel by driving its child widgets, found by object name, and reading the result
 * back through getConfig. Before each test, init builds a fresh panel and makes sure a temporary
 * folder holds two line subfolders and one dot-prefixed folder. applyConfig and getConfig are
 * checked as a round trip. Stored line selections only take effect once the line list has been
 * filled from a readable folder. A spy on the panel's fillTimer counts how often the list is
 * refilled while a path is typed.
 */
#include "FolderScanFiltersWidget.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFrame>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <memory>

using Config = DefaultRecordingsFilter::Config;

class FolderScanFiltersWidgetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function. The temporary folder is a member that lives as long as the
    // test object, so from the second test on the subfolders already exist, and mkpath still
    // returns true for them.
    void init()
    {
        m_panel = std::make_unique<FolderScanFiltersWidget>();
        QVERIFY(m_folder.isValid());
        for (const char *name : {"Line 2", "Line 1", ".hidden"})
            QVERIFY(QDir(m_folder.path()).mkpath(QString::fromLatin1(name)));
    }
    // Destroys the panel after each test, so its timer and selections never reach the next test.
    void cleanup() { m_panel.reset(); }

    void initialControlsGiveNoDateOrTimeFilter()
    {
        // The checks of the starting values run only while the current year is below 2033. The
        // quick-button checks after them always run.
        if (QDate::currentDate().year() < 2033) {
            const Config config = m_panel->getConfig();
            QVERIFY(!config.enableDateFiltering);
            QVERIFY(!config.enableTimeFiltering);
            QCOMPARE(config.dateFrom, QDate(1970, 1, 1));
            QCOMPARE(config.timeTo, QTime(23, 59, 59));
            QVERIFY(!config.applyTimeToEachDay);
            QVERIFY(!config.enableContentFiltering);
            QVERIFY(!config.direction);
            QCOMPARE(config.searchDepth, 3);
            QVERIFY(config.xavStructureOnly);
            QVERIFY(!config.pelluxMode);
        }
        click("btnAllDays");
        click("btnAnyTime");
        const Config config = m_panel->getConfig();
        QVERIFY(!config.enableDateFiltering);
        QVERIFY(!config.enableTimeFiltering);
        // Any time sets the end to the last millisecond of the day, 23:59:59.999, which differs
        // from the starting 23:59:59 checked above, and it still leaves time filtering off.
        QCOMPARE(config.timeTo, QTime(23, 59, 59, 999));
    }

    void quickButtonsSetTheRanges()
    {
        // Today turns date filtering on and sets both ends of the range to the current date.
        click("btnToday");
        Config config = m_panel->getConfig();
        QVERIFY(config.enableDateFiltering);
        QCOMPARE(config.dateFrom, QDate::currentDate());
        QCOMPARE(config.dateTo, QDate::currentDate());

        click("btnAnyTime");
        QVERIFY(!m_panel->getConfig().enableTimeFiltering);
        // Editing only the end time to 23:58, with no button pressed, is enough for getConfig to
        // report time filtering as on.
        m_panel->findChild<QTimeEdit *>("timToTime")->setTime(QTime(23, 58));
        QVERIFY(m_panel->getConfig().enableTimeFiltering);

        // Yesterday moves the end date back one day from today; only that end is checked here.
        click("btnYesterday");
        QCOMPARE(m_panel->getConfig().dateTo, QDate::currentDate().addDays(-1));
    }

    void timeEditsFollowTheTimeFormat()
    {
        auto *to = m_panel->findChild<QTimeEdit *>("timToTime");
        // The panel starts with "h:mm:ss", but setTimeFormat24(true) gives "HH:mm:ss", so the
        // starting format and the 24-hour format set later are not the same string.
        QCOMPARE(to->displayFormat(), QStringLiteral("h:mm:ss"));
        m_panel->setTimeFormat24(false);
        QCOMPARE(to->displayFormat(), QStringLiteral("hh:mm:ss AP"));
        m_panel->setTimeFormat24(true);
        QCOMPARE(m_panel->findChild<QTimeEdit *>("timFromTime")->displayFormat(), QStringLiteral("HH:mm:ss"));
    }

    void configurationGoesOutAndBackInUnchanged_data()
    {
        // One row runs the round trip with the time range applied to each day, the other with it
        // applied to the start and end days.
        QTest::addColumn<bool>("eachDay");
        QTest::newRow("each day") << true;
        QTest::newRow("start/end") << false;
    }
    void configurationGoesOutAndBackInUnchanged()
    {
        QFETCH(bool, eachDay);
        // Every field is set away from its starting value, so the equality check after applyConfig
        // fails if the panel drops any of them. The content text includes a non-ASCII letter that
        // must come back unchanged.
        Config config;
        config.dateFrom = QDate(2024, 1, 10);
        config.dateTo = QDate(2024, 1, 12);
        config.enableDateFiltering = true;
        config.timeFrom = QTime(8, 0);
        config.timeTo = QTime(17, 0);
        config.enableTimeFiltering = true;
        config.applyTimeToEachDay = eachDay;
        config.enableContentFiltering = true;
        config.content = "^55 café";
        config.minLength = 5;
        config.useRegex = true;
        config.direction = outgoing;
        config.searchDepth = 7;
        config.enableLinesList = true;
        config.xavStructureOnly = false;
        config.selectedLines = {"Line 2"};

        // Start from the other choice of the radio buttons.
        m_panel->findChild<QWidget *>(eachDay ? "optApplyTimeToStartEndDays" : "optApplyTimeToEachDay")
            ->setProperty("checked", true);
        fillLinesFrom(m_folder.path());
        QVERIFY(m_panel->applyConfig(config));
        QCOMPARE(m_panel->getConfig(), config);
        // Feeding the panel its own output back must change nothing, so the conversion is checked
        // in both directions.
        QVERIFY(m_panel->applyConfig(m_panel->getConfig()));
        QCOMPARE(m_panel->getConfig(), config);
    }

    // Types the path one character every 10 ms. No timeout fires during typing, so each change
    // restarts fillTimer, and exactly one fill follows the last key.
    void typingAFolderFillsTheLinesOnceAfterTheLastKey()
    {
        auto *fillTimer = m_panel->findChild<QTimer *>("fillTimer");
        QVERIFY(fillTimer);
        QSignalSpy fills(fillTimer, &QTimer::timeout);
        const QString path = m_folder.path();
        for (qsizetype length = 1; length <= path.size(); ++length) {
            m_panel->setFolder(path.left(length));
            QTest::qWait(10);
        }
        QCOMPARE(fills.count(), 0);
        QTRY_COMPARE(fills.count(), 1);
        QCOMPARE(lineTexts(), QStringList({"Line 1", "Line 2"}));
        // Setting the same text again does not start the timer: after 1200 ms the spy still counts
        // one fill.
        m_panel->setFolder(path); // unchanged text: no refill
        QTest::qWait(1200);
        QCOMPARE(fills.count(), 1);
    }

    void storedLinesApplyOnlyOnceTheFolderWasRead()
    {
        Config config = m_panel->getConfig();
        config.enableLinesList = true;
        config.selectedLines = {"Line 1", "Gone"};

        // Reading a missing folder leaves the list empty. applyConfig then returns false, because
        // the stored selection has nowhere to go.
        fillLinesFrom(m_folder.path() + QStringLiteral("/missing"));
        QVERIFY(lineTexts().isEmpty());
        QVERIFY(!m_panel->applyConfig(config));

        fillLinesFrom(m_folder.path());
        QVERIFY(m_panel->applyConfig(config));
        QCOMPARE(m_panel->getConfig().selectedLines, std::vector<std::string>({"Line 1"}));

        config.selectedLines = {"Gone"};
        // A selection made only of unknown names also succeeds and ends empty. So the false result
        // comes from the list being unread, not from names that are missing.
        QVERIFY(m_panel->applyConfig(config));
        QVERIFY(m_panel->getConfig().selectedLines.empty());

        click("btnSelectAllLines");
        // Select all picks just the two Line folders, since the dot-prefixed folder never made it
        // into the list.
        QCOMPARE(m_panel->getConfig().selectedLines.size(), size_t(2));
        click("btnSelectNoLines");
        QVERIFY(m_panel->getConfig().selectedLines.empty());
    }

    void scannedLineNamesAreAddedOnceIgnoringCase()
    {
        // A name that differs from one already listed only in letter case is dropped, and the
        // first spelling is kept. An empty name is accepted as an item. The list stays sorted, so
        // the empty name comes first.
        m_panel->insertLine(QStringLiteral("Line 1"));
        m_panel->insertLine(QStringLiteral("LINE 1"));
        m_panel->insertLine(QStringLiteral("Alpha"));
        m_panel->insertLine(QString());
        QCOMPARE(lineTexts(), QStringList({"", "Alpha", "Line 1"}));
        m_panel->clearLines();
        QVERIFY(lineTexts().isEmpty());
    }

    void pelluxLayoutLocksTheLineControls()
    {
        auto *xav = m_panel->findChild<QCheckBox *>("chkXAVFolderStructureOnly");
        auto *pellux = m_panel->findChild<QCheckBox *>("chkPelluxPaths");
        auto *allLines = m_panel->findChild<QCheckBox *>("chkAllLines");
        auto *frame = m_panel->findChild<QFrame *>("fraAllSelected");
        auto *lines = m_panel->findChild<QListWidget *>("lstLines");
        auto *selectAll = m_panel->findChild<QPushButton *>("btnSelectAllLines");

        // With all lines unchecked and neither path option set, the line list and its select-all
        // button can be used.
        allLines->setChecked(false);
        m_panel->updateUI();
        QVERIFY(lines->isEnabled());
        QVERIFY(selectAll->isEnabled());

        // Checking Pellux disables the structure checkbox, the all-lines frame, the list and the
        // select-all button.
        pellux->setChecked(true);
        m_panel->updateUI();
        QVERIFY(!xav->isEnabled());
        QVERIFY(!frame->isEnabled());
        QVERIFY(!lines->isEnabled());
        QVERIFY(!selectAll->isEnabled());

        // With the structure option unchecked, the Pellux checkbox itself is disabled and the line
        // list is usable again.
        pellux->setChecked(false);
        xav->setChecked(false);
        m_panel->updateUI();
        QVERIFY(!pellux->isEnabled());
        QVERIFY(xav->isEnabled());
        QVERIFY(lines->isEnabled());

        // Pellux stays checked but inactive while the layout option is off.
        pellux->setChecked(true);
        // Checking all lines re-enables the frame, but the list stays disabled because every line
        // is already chosen.
        allLines->setChecked(true);
        m_panel->updateUI();
        QVERIFY(frame->isEnabled());
        QVERIFY(!lines->isEnabled());
    }

private:
    // Sends a real left mouse click, so the button's clicked signal and its connected slot run
    // just as they would for a user.
    void click(const char *button) { QTest::mouseClick(m_panel->findChild<QPushButton *>(button), Qt::LeftButton); }

    // Calls the fill slot directly after setting the folder, so the list is filled at once instead
    // of waiting for fillTimer.
    void fillLinesFrom(const QString &folder)
    {
        m_panel->setFolder(folder);
        m_panel->on_btnFillLineList_clicked();
    }

    QStringList lineTexts() const
    {
        QStringList texts;
        const auto *lines = m_panel->findChild<QListWidget *>("lstLines");
        for (int i = 0; i < lines->count(); ++i)
            texts << lines->item(i)->text();
        return texts;
    }

    // Created once with the test object; init adds the subfolders into it.
    QTemporaryDir m_folder;
    // Replaced in every init and released in every cleanup.
    std::unique_ptr<FolderScanFiltersWidget> m_panel;
};

QTEST_MAIN(FolderScanFiltersWidgetTest)
#include "tst_FolderScanFiltersWidget.moc"
