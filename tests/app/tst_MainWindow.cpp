// The main window over a generated logger folder: scans in both modes, the
// scan's errors, stopping, the state kept across window lifetimes, and a
// library exception at a command.
#include "AuPlayerWidget.h"
#include "AudioDirectoryScanner.h"
#include "CatalogMetaTypes.h"
#include "RecordingAnalysisResult.h"
#include "DemoFolder.h"
#include "LocalPath.h"
#include "ModalDriver.h"
#include "MainWindow.h"
#include "ProgramSettings.h"
#include "RecordingsCache.h"
#include "ScanSession.h"
#include "RecordingsTableWidgetManager.h"
#include "TempDir.h"
#include "TessmarApplication.h"
#include "WaveWidget.h"
#include "dlgCallAnalysis.h"
#include "WidgetLookup.h"
#include "XavFixture.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QMediaDevices>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace {

/// Closes the next modal message box and remembers its text.
class MessageBoxCatcher : public QObject {
public:
    // Polls every 20 ms, from construction on, for an active modal message box, and records its
    // title and text before closing it. The poll is needed because the box's own event loop blocks
    // the code that opened it, while timers still fire inside that loop. Each box seen overwrites
    // what an earlier one left, so tests use a separate catcher in its own scope for each expected
    // box.
    MessageBoxCatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                m_title = box->windowTitle();
                m_text = box->text();
                box->close();
            }
        });
        m_timer.start(20);
    }
    QString title() const { return m_title; }
    QString text() const { return m_text; }

private:
    QTimer m_timer;
    // Stays empty until a box has been seen, which lets QTRY checks on it wait for the box to
    // appear.
    QString m_title;
    QString m_text;
};

} // namespace

class tst_MainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void scanFillsTheTable_data();
    void scanFillsTheTable();
    void stopEndsTheScan();
    void scanRefusesAFileAndAnInvalidFilter();
    void stateSurvivesASecondWindow();
    void doubleClickPlaysTheSelectedRow();
    void enterAndTheRowMenuPlayAndTheMenuShowsEveryShortcut();
    void failedPlayKeepsTheLayoutAndSetsNoMark();
    void stopAndTheEndClearThePlayingMark();
    void notesPaneEmptiesWithTheTable();
    void restoredGeometryFitsTheScreen();
    void exceptionAtACommandShowsErrorBox();
    void analyzeRereadsTheAnalysedRows();
    void nameThatIsNotUtf8IsListedAndPlayed();
    void liveRowsFollowTheFolderAfterTheScan();
    void quickSearchFiltersTheListedRows();
    void rowLimitComesFromTheSettings();

private:
    void scan(MainWindow &window, const QString &folder, bool fileMode);
    /// Scans the demo folder in file mode: true once every recording is
    /// listed and the scan has ended.
    bool scanWhole(MainWindow &window);
    /// Selects `row` alone and double-clicks it.
    static void play(MainWindow &window, int row);

    // Owns the temporary tree for the whole run. m_root is the generated logger folder in it, and
    // m_recordings is the generator's count: the row total a full scan of the untouched folder
    // should reach.
    std::unique_ptr<testsupport::TempDir> m_dir;
    QString m_root;
    int m_recordings = 0;
};

// Runs once before any test. Test mode keeps settings and standard paths apart from the user's
// own. All tests share the generated folder of 3 lines, 2 days and 40 calls per the options, and
// some tests add files to it or delete files from it.
void tst_MainWindow::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    m_dir = std::make_unique<testsupport::TempDir>();
    const auto root = m_dir->path() / "LOGGER AUDIO";
    demo::DemoOptions options;
    options.lines = 3;
    options.days = 2;
    options.calls = 40;
    m_recordings = demo::generateDemoFolder(root, options).recordings;
    m_root = QString::fromStdString(root.string());
}

void tst_MainWindow::init()
{
    // Deletes the settings file before each test, so every first window starts from defaults.
    // Tests that need a setting save it after this point, before building their window.
    QFile::remove(Settings::settingsFilePath());
}

// Chooses the mode, types the folder into the combo box's editor and clicks Begin. The scan runs
// on after this returns, so callers wait for its rows with QTRY checks or qWaitFor.
void tst_MainWindow::scan(MainWindow &window, const QString &folder, bool fileMode)
{
    child<QAction>(window, "actFileMode")->setChecked(fileMode);
    child<QComboBox>(window, "cmbRecordingsFolder")->setEditText(folder);
    QTest::mouseClick(child<QPushButton>(window, "btnBeginScan"), Qt::LeftButton);
}

bool tst_MainWindow::scanWhole(MainWindow &window)
{
    scan(window, m_root, true);
    // Waits up to 20 s for both the full row count and the end of scanning.
    return QTest::qWaitFor(
        [&] { return window.table().rowCount() == m_recordings && !window.scanner()->isScanning(); }, 20000);
}

// Selects the row before emitting activated, which double-click and Enter also emit, because
// activating a row outside the selection does not play it.
void tst_MainWindow::play(MainWindow &window, int row)
{
    auto *table = child<QTableView>(window, "the_table");
    table->selectRow(row);
    QMetaObject::invokeMethod(table, "activated", Q_ARG(QModelIndex, table->model()->index(row, 1)));
}

void tst_MainWindow::scanFillsTheTable_data()
{
    // A full scan must list every generated recording both when reading the files and when reading
    // the XML catalogs.
    QTest::addColumn<bool>("fileMode");
    QTest::newRow("file mode") << true;
    QTest::newRow("XML catalogs") << false;
}

void tst_MainWindow::scanFillsTheTable()
{
    QFETCH(bool, fileMode);
    MainWindow window;
    window.show();
    scan(window, m_root, fileMode);
    auto *table = child<QTableView>(window, "the_table");
    QTRY_COMPARE_WITH_TIMEOUT(table->model()->rowCount(), m_recordings, 20000);
    QTRY_VERIFY(!window.scanner()->isScanning());

    QStringList headers;
    for (int column = 0; column < table->model()->columnCount(); ++column)
        headers << table->model()->headerData(column, Qt::Horizontal).toString();
    // The column order is fixed, and later index constants depend on it: 1 Line, 2 Dir, 3
    // Duration, 5 DTMF, 6 CID.
    QCOMPARE(headers,
        (QStringList{"Date/Time", "Line", "Dir", "Duration", "Number", "DTMF", "CID", "CID Name", "Notes"}));
    int inProgress = 0;
    const auto cell = [table](int row, int column) { return table->model()->index(row, column).data().toString(); };
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        const QString dir = cell(row, 2);
        // Each Dir cell must be IN, OUT, empty or IN PROGRESS. The count of IN PROGRESS rows must
        // stay below the total, so at least one finished call is listed.
        QVERIFY2(dir == "IN" || dir == "OUT" || dir.isEmpty() || dir == "IN PROGRESS", qPrintable(dir));
        inProgress += dir == "IN PROGRESS";
        QVERIFY(cell(row, 1).startsWith("Line"));
        QVERIFY(!cell(row, 0).isEmpty());
    }
    QVERIFY(inProgress < m_recordings);

    window.updateUI();
    // The status bar shows the total only after updateUI has refreshed it.
    QCOMPARE(window.statusBar()->currentMessage(), QString("Total recordings found: %1").arg(m_recordings));
    // The scan went through the cache: the second scan is served from it too.
    QCOMPARE(window.cache()->size(), qint64(m_recordings));
    // Rescanning the same folder must still list every recording.
    scan(window, m_root, fileMode);
    QTRY_VERIFY(!window.scanner()->isScanning());
    QTRY_COMPARE(table->model()->rowCount(), m_recordings);
}

void tst_MainWindow::stopEndsTheScan()
{
    MainWindow window;
    scan(window, m_root, true);
    // Waits until the scan has started or already produced rows, so Stop acts on a scan that is
    // running or has just ended.
    QTRY_VERIFY(window.scanner()->isScanning() || window.table().rowCount() > 0);
    window.updateUI(); // the timer may not yet have enabled the Stop button
    QTest::mouseClick(child<QPushButton>(window, "btnStopScan"), Qt::LeftButton);
    // Stop ends scanning at once, with no wait needed before this check.
    QVERIFY(!window.scanner()->isScanning());
    window.updateUI();
    QVERIFY(child<QPushButton>(window, "btnBeginScan")->isEnabled());
    QVERIFY(!child<QPushButton>(window, "btnStopScan")->isEnabled());
}

void tst_MainWindow::scanRefusesAFileAndAnInvalidFilter()
{
    MainWindow window;
    {
        // A plain file given as the folder is refused with an Error box before any scan starts. No
        // wait is needed here, since the catcher closes the box inside the click.
        MessageBoxCatcher catcher;
        const QString file = QString::fromStdString((m_dir->path() / "plain-file").string());
        QFile(file).open(QIODevice::WriteOnly);
        scan(window, file, true);
        QCOMPARE(catcher.title(), QString("Error"));
        QCOMPARE(catcher.text(), QString("The path \"%1\" doesn't exist!\nPlease choose another folder.").arg(file));
    }
    {
        MessageBoxCatcher catcher;
        // A From date later than the To date makes the filter invalid.
        child<QDateEdit>(window, "datFromDate")->setDate(QDate(2030, 1, 1));
        child<QDateEdit>(window, "datToDate")->setDate(QDate(2020, 1, 1));
        scan(window, m_root, true);
        // The scan starts, or is refused, from the event loop.
        QTRY_COMPARE(catcher.text().left(22), QString("Can't start scanning:\n"));
        QVERIFY(catcher.text().contains("Invalid date range"));
    }
    // Neither refused scan adds rows to the table.
    QCOMPARE(window.table().rowCount(), 0);
}

void tst_MainWindow::stateSurvivesASecondWindow()
{
    QByteArray columns;
    int playerHeight = 0;
    {
        // The first window changes the sizes, the time format, the mode, the sort order, a hidden
        // column and the splitter, then scans so the folder enters the recent list. Closing it
        // saves this state.
        MainWindow window;
        window.resize(1000, 560);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // One trigger flips the time format away from its default, which is why the second window
        // must show the action unchecked.
        child<QAction>(window, "actFormat24Hours")->trigger();
        child<QAction>(window, "actFileMode")->setChecked(true);
        QHeaderView *header = child<QTableView>(window, "the_table")->horizontalHeader();
        header->setSortIndicator(3, Qt::DescendingOrder);
        header->hideSection(6);
        // The player area made taller.
        auto *splitter = child<QSplitter>(window, "splPlayer");
        const QList<int> sizes = splitter->sizes();
        // Moves 100 pixels from the list pane to the player pane; the resulting player height is
        // what must come back.
        splitter->setSizes({ sizes[0] - 100, sizes[1] + 100 });
        playerHeight = splitter->sizes()[1];
        scan(window, m_root, true);
        QTRY_VERIFY(window.table().rowCount() > 0);
        QTRY_VERIFY(!window.scanner()->isScanning());
        window.close();
        columns = header->saveState();
    }
    // Only the folder that was scanned is in the recent list.
    QCOMPARE(Settings::Preferences::readRecentFoldersList(), QStringList{m_root});
    MainWindow window;
    QCOMPARE(child<QComboBox>(window, "cmbRecordingsFolder")->currentText(), m_root);
    QVERIFY(child<QAction>(window, "actFileMode")->isChecked());
    QVERIFY(!child<QAction>(window, "actFormat24Hours")->isChecked());
    QHeaderView *header = child<QTableView>(window, "the_table")->horizontalHeader();
    QCOMPARE(header->sortIndicatorSection(), 3);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QVERIFY(header->isSectionHidden(6));
    QCOMPARE(window.size(), QSize(1000, 560));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Splitter sizes are compared only after the window is shown and exposed, once the layout has
    // given them real values.
    QCOMPARE(child<QSplitter>(window, "splPlayer")->sizes()[1], playerHeight);
}

void tst_MainWindow::doubleClickPlaysTheSelectedRow()
{
    if (QMediaDevices::audioOutputs().isEmpty())
        QSKIP("no audio server (scripts/test.sh starts one)");
    MainWindow window;
    window.show();
    scan(window, m_root, true);
    QTRY_COMPARE_WITH_TIMEOUT(window.table().rowCount(), m_recordings, 20000);
    auto *table = child<QTableView>(window, "the_table");
    // Selects row 2 and activates it, so the player loads that row's file and highlights that row.
    table->selectRow(2);
    QMetaObject::invokeMethod(table, "activated", Q_ARG(QModelIndex, table->model()->index(2, 1)));
    const RecordingInfoPtr record = window.table().recordAt(2);
    QVERIFY(window.player().recording());
    QCOMPARE(window.player().recording()->path, record->path);
    QVERIFY(window.table().isRowHighlighted(2));

    // A row outside the selection is not played.
    QMetaObject::invokeMethod(table, "activated", Q_ARG(QModelIndex, table->model()->index(5, 1)));
    QCOMPARE(window.player().recording()->path, record->path);

    // A call still being recorded is played live, yet stays out of the selection.
    int live = 0;
    // Finds the first row whose record is still being recorded.
    while (live < window.table().rowCount() && !window.table().recordAt(live)->inProgress)
        ++live;
    QVERIFY2(live < window.table().rowCount(), "the demo folder has a call in progress");
    QMetaObject::invokeMethod(table, "activated", Q_ARG(QModelIndex, table->model()->index(live, 1)));
    QCOMPARE(window.player().recording()->path, window.table().recordAt(live)->path);
    QVERIFY(!table->selectionModel()->isRowSelected(live));
    QVERIFY(window.table().isRowHighlighted(live));
    // While a recording is still growing, the position label starts with "LIVE ".
    QTRY_VERIFY(child<QLabel>(window.player(), "lblAudioPosition")->text().startsWith(QStringLiteral("LIVE ")));
}

void tst_MainWindow::enterAndTheRowMenuPlayAndTheMenuShowsEveryShortcut()
{
    MainWindow window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(scanWhole(window));

    auto *menu = child<QMenu>(window, "mnuPlayback");
    QStringList entries;
    // Every non-separator action in the Playback menu must have a shortcut. There are 16 such
    // actions, Play comes first, and Slower and Faster are among them.
    for (const QAction *action : menu->actions())
        if (!action->isSeparator()) {
            QVERIFY2(!action->shortcut().isEmpty(), qPrintable(action->text()));
            entries << action->text();
        }
    QCOMPARE(entries.first(), QStringLiteral("Play"));
    QCOMPARE(entries.size(), 16);
    QVERIFY(entries.contains(QStringLiteral("Slower")) && entries.contains(QStringLiteral("Faster")));

    auto *table = child<QTableView>(window, "the_table");
    QStringList rowMenu;
    QTimer closer;
    // A context menu blocks inside its own event loop, so a 20 ms timer reads the popup's entries
    // and closes it.
    connect(&closer, &QTimer::timeout, [&] {
        if (auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (const QAction *action : popup->actions())
                rowMenu << action->text();
            popup->close();
        }
    });
    closer.start(20);
    // Makes row 3 current, so the row menu and the later Enter key both act on it.
    table->setCurrentIndex(table->model()->index(3, 1));
    Q_EMIT table->customContextMenuRequested(QPoint(5, 5));
    QCOMPARE(rowMenu.value(0), QStringLiteral("Play"));

    // Without an audio output, the test stops after the menu checks.
    if (QMediaDevices::audioOutputs().isEmpty())
        QSKIP("no audio server (scripts/test.sh starts one): the menus only");
    // Enter in a text field is that field's.
    QLineEdit *search = child<QComboBox>(window, "cmbRecordingsFolder")->lineEdit();
    search->setFocus();
    QTRY_VERIFY(search->hasFocus());
    QTest::keyClick(search, Qt::Key_Return);
    QVERIFY(!window.player().recording());

    table->setFocus();
    QTRY_VERIFY(table->hasFocus());
    QTRY_VERIFY(menu->actions().first()->isEnabled()); // the selection reached the actions
    // Enter on the focused table plays the current row 3, and its row becomes highlighted.
    QTest::keyClick(table, Qt::Key_Return);
    QVERIFY(window.player().recording());
    QCOMPARE(window.player().recording()->path, window.table().recordAt(3)->path);
    QVERIFY(window.table().isRowHighlighted(3));
}

void tst_MainWindow::failedPlayKeepsTheLayoutAndSetsNoMark()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(scanWhole(window));
    // At its narrowest, any widening of the player strip would widen the window.
    window.resize(window.minimumSizeHint());
    // Lets the resize take effect before the size and minimum hint are recorded.
    QTest::qWait(50);
    const QSize size = window.size();
    const QSize minimum = window.minimumSizeHint();

    // A listed file moved away by the logger: its path makes a long message.
    const QString path = window.table().recordAt(3)->path;
    const QString movedTo = path + ".moved";
    // The file is renamed away only while play runs and is put back right after, so the failure
    // happens when the player opens the file.
    QVERIFY(QFile::rename(path, movedTo));
    play(window, 3);
    QFile::rename(movedTo, path);
    QTest::qWait(300); // two ticks of the player

    auto *label = child<QLabel>(window, "lblAudioPosition");
    // Without an output device the player fails for that reason; otherwise it fails to open the
    // file, and the message includes the full path.
    const QString reason = QMediaDevices::audioOutputs().isEmpty() ? QString("No audio output device")
                                                                     : "Can't open the recording " + path;
    QCOMPARE(label->toolTip(), reason);
    QVERIFY(label->isVisible());
    // Neither the long message nor the visible label may change the minimum size or the window
    // size.
    QCOMPARE(window.minimumSizeHint(), minimum);
    QCOMPARE(window.size(), size);
    // A play that failed leaves no row highlighted.
    QCOMPARE(window.table().highlightedRow(), -1);
    QVERIFY(!window.table().isRowHighlighted(3));
}

void tst_MainWindow::stopAndTheEndClearThePlayingMark()
{
    if (QMediaDevices::audioOutputs().isEmpty())
        QSKIP("no audio server (scripts/test.sh starts one)");
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(scanWhole(window));
    auto *label = child<QLabel>(window, "lblAudioPosition");
    QCOMPARE(label->text(), QString()); // nothing loaded: no time

    // Whether the row's header, as the screen shows it, holds the playing
    // icon (green); the record's row may move while it plays (rows refresh).
    auto *table = child<QTableView>(window, "the_table");
    // Looks up the row for the path on every call, because the record may move. It maps the top of
    // that row's header section into window coordinates, grabs that strip of the screen, and
    // reports whether any pixel has green above 120 with red and blue both below 100.
    const auto iconShown = [&window, table](const QString &path) {
        QHeaderView *header = table->verticalHeader();
        const int row = window.table().rowOf(path);
        const QPoint at = header->viewport()->mapTo(&window, QPoint(0, header->sectionViewportPosition(row)));
        const QImage shot = window.windowHandle()->screen()->grabWindow(window.winId(), at.x(), at.y(),
            header->width(), header->sectionSize(row)).toImage();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (const QColor c = shot.pixelColor(x, y); c.green() > 120 && c.red() < 100 && c.blue() < 100)
                    return true;
        return false;
    };
    // The first pass plays row 2 and ends it with Stop; the second plays row 4 and ends it with
    // the player's finished signal.
    for (const bool stopped : { true, false }) {
        const QString path = window.table().recordAt(stopped ? 2 : 4)->path;
        play(window, window.table().rowOf(path));
        QVERIFY(window.table().isRowHighlighted(window.table().rowOf(path)));
        QTRY_VERIFY(iconShown(path));
        // The label shows a position within the first ten seconds, so playback has really started.
        QTRY_VERIFY(label->text().startsWith("00:00:0"));
        if (stopped) {
            auto *stop = child<QToolButton>(window, "btnAudioStop");
            QTRY_VERIFY(stop->isEnabled());
            stop->click();
        } else {
            // The selection's last (and only) recording ends: nothing follows it.
            Q_EMIT window.player().finished();
            QVERIFY(!window.player().recording());
        }
        // Both ways of ending must clear every mark: the highlighted row, the position label, the
        // wave widget's recording and the header icon.
        QCOMPARE(window.table().highlightedRow(), -1);
        QVERIFY(!window.table().isRowHighlighted(window.table().rowOf(path)));
        QTRY_COMPARE(label->text(), QString());
        QVERIFY(!child<WaveWidget>(window, "wwAudioPosition")->recording());
        QTRY_VERIFY2(!iconShown(path), stopped ? "after Stop" : "after the end");
    }
}

void tst_MainWindow::notesPaneEmptiesWithTheTable()
{
    MainWindow window;
    window.show();
    QVERIFY(scanWhole(window));
    int withNotes = -1;
    // Finds the first row whose record carries notes; the demo folder must have at least one.
    for (int row = 0; row < window.table().rowCount() && withNotes < 0; ++row)
        if (!window.table().recordAt(row)->notes.isEmpty())
            withNotes = row;
    QVERIFY(withNotes >= 0);
    {
        auto *table = child<QTableView>(window, "the_table");
        // Making that row current fills the notes pane with its record's notes.
        table->setCurrentIndex(table->model()->index(withNotes, 1));
    }
    auto *notes = child<QPlainTextEdit>(window, "txtNotesView");
    QTRY_COMPARE(notes->toPlainText(), window.table().recordAt(withNotes)->notes);

    // Scanning an empty temporary folder empties the table, and the notes pane must then clear
    // instead of keeping the old row's notes.
    testsupport::TempDir empty;
    child<QComboBox>(window, "cmbRecordingsFolder")->setEditText(QString::fromStdString(empty.path().string()));
    window.updateUI(); // the timer may not yet have enabled Begin scan
    child<QAction>(window, "actBeginScan")->trigger();
    QTRY_COMPARE(window.table().rowCount(), 0);
    QTRY_VERIFY(!window.scanner()->isScanning());
    QTRY_COMPARE(notes->toPlainText(), QString());
}

void tst_MainWindow::restoredGeometryFitsTheScreen()
{
    // The first window is set 160 pixels wider and 40 pixels taller than the screen's available
    // area and closed, so that oversized geometry is what gets saved.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // As after a message that forced the window wider than the screen.
        window.setGeometry(available.x(), available.y(), available.width() + 160, available.height() + 40);
        QTRY_VERIFY(window.width() > available.width());
        window.close();
    }
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The restored window's frame must lie fully inside the available area. On failure, the
    // message shows the frame's actual size.
    QTRY_VERIFY2(available.contains(window.frameGeometry()),
        qPrintable(QStringLiteral("%1x%2").arg(window.frameGeometry().width()).arg(window.frameGeometry().height())));
}

void tst_MainWindow::exceptionAtACommandShowsErrorBox()
{
    MessageBoxCatcher catcher;
    // The lambda throws inside the event loop. For the Error box with the exception's message to
    // appear, the application object built in main must catch the throw instead of letting it end
    // the process.
    QTimer::singleShot(0, qApp, [] { throw std::runtime_error("Can't read the recording"); });
    QTRY_COMPARE(catcher.text(), QString("Can't read the recording"));
    QCOMPARE(catcher.title(), QString("Error"));
}

void tst_MainWindow::analyzeRereadsTheAnalysedRows()
{
    // A recording deleted under a watched folder loses its row; here the row
    // of a gone recording must survive a failed re-read.
    Settings::Preferences::saveWatchAfterScan(false);
    MainWindow window;
    window.show();
    QVERIFY(scanWhole(window));

    // Calls whose stored values lack what their openings hold: incoming ones
    // without a caller ID, outgoing ones without digits.
    enum { kDir = 2, kDtmf = 5, kCid = 6 };
    auto *table = child<QTableView>(window, "the_table");
    const auto cell = [table](int row, int column) { return table->model()->index(row, column).data().toString(); };
    QStringList lacking;
    // Selects every row that lacks the value its direction should have: a caller ID for IN, digits
    // for OUT.
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        const bool in = cell(row, kDir) == "IN" && cell(row, kCid).isEmpty();
        const bool out = cell(row, kDir) == "OUT" && cell(row, kDtmf).isEmpty();
        if (in || out) {
            lacking << window.table().recordAt(row)->path;
            table->selectionModel()->select(table->model()->index(row, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    QVERIFY(lacking.size() >= 2);
    // A recording that is gone by now cannot be analysed nor read again.
    const int goneRow = table->selectionModel()->isRowSelected(0) ? 1 : 0;
    const QString gone = window.table().recordAt(goneRow)->path;
    const QStringList goneCells{cell(goneRow, kDir), cell(goneRow, kDtmf), cell(goneRow, kCid)};
    table->selectionModel()->select(table->model()->index(goneRow, 0),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QVERIFY(QFile::remove(gone));

    QStringList boxes;
    // Each message box passed to the handler is recorded as "title: text" and closed. For the
    // analysis dialog, Apply is clicked once it is enabled and the progress bar is hidden.
    ModalDriver driver([&boxes](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxes << box->windowTitle() + ": " + box->text();
            box->close();
            return;
        }
        auto *dialog = qobject_cast<dlgCallAnalysis *>(modal);
        auto *apply = dialog ? dialog->findChild<QPushButton *>("btnApply") : nullptr;
        if (apply && apply->isEnabled() && dialog->findChild<QProgressBar *>("prbProgress")->isHidden())
            apply->click();
    });
    // Refreshes the actions so the analyze command sees the current selection.
    window.updateUI();
    child<QAction>(window, "actAnalyzeSelectedRecordings")->trigger();

    for (const QString &path : lacking) {
        // Looks the row up again on every try, since rows can move when they are re-read. It waits
        // until the row has gained a caller ID or digits, then checks that the field matching its
        // direction is the one filled.
        QTRY_VERIFY2(!cell(window.table().rowOf(path), kCid).isEmpty() || !cell(window.table().rowOf(path), kDtmf).isEmpty(),
            qPrintable(path));
        const int row = window.table().rowOf(path);
        QVERIFY2(cell(row, kDir) == "IN" ? !cell(row, kCid).isEmpty() : !cell(row, kDtmf).isEmpty(), qPrintable(path));
    }
    // No row is lost, including the row of the deleted file.
    QCOMPARE(window.table().rowCount(), m_recordings);
    // Exactly three errors appear for the deleted file, in this order: it is missing at analysis,
    // the changes cannot be applied, and the recording cannot be updated.
    QCOMPARE(boxes, (QStringList{QString("Error: File \"%1\" doesn't exist!").arg(gone),
                        "Error: Can't apply changes to recording:\n" + gone, "Error: Can't update the recording: " + gone}));
    const int goneNow = window.table().rowOf(gone);
    QCOMPARE((QStringList{cell(goneNow, kDir), cell(goneNow, kDtmf), cell(goneNow, kCid)}), goneCells);
}

void tst_MainWindow::nameThatIsNotUtf8IsListedAndPlayed()
{
    // A Latin-1 name on a share mounted without UTF-8.
    const auto root = m_dir->path() / "latin1";
    // The folder name carries a raw non-ASCII byte, and the day folder below it holds one
    // recording.
    const auto folder = root / "L\xednea 1" / "20210305";
    const std::string name = (folder / "100000ua.au").string();
    std::filesystem::create_directories(folder);
    testsupport::XavFixture().value("CHANNEL", "Line 9").audio(testsupport::audioPattern(4000, 5)).writeTo(name);

    MainWindow window;
    window.show();
    scan(window, QString::fromStdString(root.string()), true);
    QTRY_COMPARE_WITH_TIMEOUT(window.table().rowCount(), 1, 20000);
    const RecordingInfoPtr record = window.table().recordAt(0);
    // Converting the stored path back to bytes must give exactly the name on disk, so the byte
    // survives the conversion.
    QCOMPARE(localpath::toBytes(record->path), name);

    auto *table = child<QTableView>(window, "the_table");
    table->selectRow(0);
    // Playing that row must load the same path and highlight row 0.
    QMetaObject::invokeMethod(table, "activated", Q_ARG(QModelIndex, table->model()->index(0, 1)));
    QVERIFY(window.player().recording());
    QCOMPARE(window.player().recording()->path, record->path);
    QVERIFY(window.table().isRowHighlighted(0));
}

void tst_MainWindow::quickSearchFiltersTheListedRows()
{
    MainWindow window;
    window.show();
    // Earlier cases may have removed a recording: count what this scan lists.
    scan(window, m_root, true);
    QTRY_VERIFY_WITH_TIMEOUT(!window.scanner()->isScanning() && window.table().rowCount() > 0, 20000);
    // Waits two table-feed intervals, so every row queued for the table is in before the rows are
    // counted.
    QTest::qWait(2 * MainWindow::kTableFeedIntervalMs);
    const int total = window.table().rowCount();
    const QString line = window.table().recordAt(0)->lineName;
    int onLine = 0;
    for (int row = 0; row < total; ++row)
        onLine += window.table().recordAt(row)->lineName == line;
    // The first row's line must cover some rows but not all, or the filter would show nothing
    // useful.
    QVERIFY(onLine > 0 && onLine < total);

    auto *search = child<QLineEdit>(window, "txtQuickSearch");
    search->setFocus();
    // The line name is typed in upper case, and the row count must still match, so the quick
    // search ignores case.
    QTest::keyClicks(search, line.toUpper());
    QCOMPARE(window.table().rowCount(), onLine);
    window.updateUI();
    // While filtered, the status bar shows the listed count out of the total.
    QCOMPARE(window.statusBar()->currentMessage(), QString("%1 of %2 recordings").arg(onLine).arg(total));
    // The listed rows are what the commands see.
    child<QTableView>(window, "the_table")->selectAll();
    QCOMPARE(int(window.table().selectedRecords().size()), onLine);
    // Escape clears the search field and brings back every row and the plain total message.
    QTest::keyClick(search, Qt::Key_Escape);
    QCOMPARE(search->text(), QString());
    QCOMPARE(window.table().rowCount(), total);
    window.updateUI();
    QCOMPARE(window.statusBar()->currentMessage(), QString("Total recordings found: %1").arg(total));
}

void tst_MainWindow::rowLimitComesFromTheSettings()
{
    // Saved after init has cleared the settings, so this window caps the table at 5 rows.
    Settings::Preferences::saveMaxTableRows(5);
    MainWindow window;
    window.show();
    scan(window, m_root, true);
    QTRY_VERIFY_WITH_TIMEOUT(!window.scanner()->isScanning() && window.table().rowCount() == 5, 20000);
    window.updateUI();
    // A scan that reaches the cap shows the too-many-recordings frame.
    QVERIFY(child<QFrame>(window, "fraTooManyRecordings")->isVisible());
}

int main(int argc, char *argv[])
{
    // Registers the program's meta types before any window or scanner is built.
    registerTessmarMetaTypes(registerRecordingAnalysisResult);
    // The offscreen screen is 800x600, narrower than the form's least width;
    // the window is tried on a 1280x800 screen, as on a small laptop.
    testsupport::TempDir screens;
    // Only on the offscreen platform, writes a one-screen 1280x800 layout and passes it through
    // the platform's configfile option. This must happen before the application object reads the
    // platform setting.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        const QString config = QString::fromStdString((screens.path() / "screens.json").string());
        QFile file(config);
        if (file.open(QIODevice::WriteOnly))
            file.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1280, "height": 800}]})");
        file.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
    }
    // The screens folder is declared before the application, so it outlives it.
    TessmarApplication app(argc, argv);
    tst_MainWindow test;
    return QTest::qExec(&test, argc, argv);
}


void tst_MainWindow::liveRowsFollowTheFolderAfterTheScan()
{
    MainWindow window;
    // Earlier cases have added and removed recordings of the demo folder.
    scan(window, m_root, true);
    // Waits for the session's own scan to end, with rows listed.
    QTRY_VERIFY(window.table().rowCount() > 0 && !window.scanSession().isScanning());
    // After the scan, the session goes on watching the folder.
    QVERIFY(window.scanSession().isWatching());
    // Uses the day folder of the first listed recording.
    const std::filesystem::path day
        = std::filesystem::path(localpath::toBytes(window.table().recordAt(0)->path)).parent_path();
    const auto header = [](bool inProgress) {
        testsupport::XavFixture fixture;
        fixture.value("CHANNEL", "Line 1").value("DATE", "20240110").value("TIME", "235000").audio(16000, 0xFF);
        if (inProgress)
            fixture.sizeWord(0xFFFFFFFFu);
        return fixture.bytes();
    };
    const auto rowOf = [&](const std::filesystem::path &path) {
        return window.table().rowOf(QString::fromStdString(path.string()));
    };
    const auto text = [&](int row, int column) {
        return child<QTableView>(window, "the_table")->model()->index(row, column).data().toString();
    };

    // The walk hands each folder to the monitor as it goes: a recording
    // moved in shows once the walk has reached its folder.
    const std::filesystem::path probe = day / "235500ua.au";
    // Writes a probe under a temporary name in the parent folder and renames it into the day
    // folder, so it appears complete at once. This is retried every 300 ms for up to 10 s, until
    // the monitor has reached that folder and lists the probe.
    QVERIFY(QTest::qWaitFor([&] {
        testsupport::XavFixture().audio(800, 0xFF).writeTo(day.parent_path() / "probe.tmp");
        std::filesystem::rename(day.parent_path() / "probe.tmp", probe);
        return QTest::qWaitFor([&] { return rowOf(probe) >= 0; }, 300);
    }, 10000));

    const std::filesystem::path live = day / "235000ua.au";
    const std::vector<std::uint8_t> inProgress = header(true);
    // Writes the in-progress header and flushes without closing the stream, so a row appears
    // marked IN PROGRESS.
    std::ofstream out(live, std::ios::binary);
    out.write(reinterpret_cast<const char *>(inProgress.data()), std::streamsize(inProgress.size()));
    out.flush();
    QTRY_VERIFY_WITH_TIMEOUT(rowOf(live) >= 0 && text(rowOf(live), 2) == "IN PROGRESS", 2000);
    const std::vector<std::uint8_t> finished = header(false);
    // Rewrites the header in place with its real size; the row then shows a duration of 00:02.
    out.seekp(0);
    out.write(reinterpret_cast<const char *>(finished.data()), std::streamsize(finished.size()));
    out.close();
    QTRY_VERIFY_WITH_TIMEOUT(text(rowOf(live), 3) == "00:02", 2000);

    const int rows = window.table().rowCount();
    // Deleting the file removes its row, and the row count drops by exactly one.
    std::filesystem::remove(live);
    QTRY_VERIFY_WITH_TIMEOUT(rowOf(live) < 0, 2000);
    QCOMPARE(window.table().rowCount(), rows - 1);
    std::filesystem::remove(probe);
    QTRY_VERIFY_WITH_TIMEOUT(rowOf(probe) < 0, 2000);

    // A recording deleted while it plays keeps its row until the player leaves it.
    if (QMediaDevices::audioOutputs().isEmpty())
        QSKIP("no audio server (scripts/test.sh starts one)");
    // A copy of the longest recording, so the demo folder stays as it was.
    const std::vector<RecordingInfoPtr> all = window.table().allRecords();
    const QString longest = (*std::max_element(all.begin(), all.end(), [](const auto &a, const auto &b) {
        return a->length < b->length;
    }))->path;
    // The copy also arrives under a temporary name and is then renamed, so the monitor never sees
    // a half-written file.
    const std::filesystem::path copy = day / "235800ua.au";
    std::filesystem::copy_file(localpath::toBytes(longest), day.parent_path() / "copy.tmp");
    std::filesystem::rename(day.parent_path() / "copy.tmp", copy);
    const QString playing = QString::fromStdString(copy.string());
    QTRY_VERIFY_WITH_TIMEOUT(window.table().rowOf(playing) >= 0, 2000);
    play(window, window.table().rowOf(playing));
    QVERIFY(window.table().isRowHighlighted(window.table().rowOf(playing)));
    // The file is deleted while it plays. Its cache entry goes away, but its row stays and stays
    // highlighted.
    QVERIFY(QFile::remove(playing));
    QTRY_VERIFY_WITH_TIMEOUT(!window.cache()->snapshot().entries.contains(playing), 2000);
    QVERIFY(window.table().isRowHighlighted(window.table().rowOf(playing)));
    auto *stop = child<QToolButton>(window, "btnAudioStop");
    QTRY_VERIFY(stop->isEnabled());
    // Only after Stop does the deleted recording's row leave the table.
    stop->click();
    QTRY_COMPARE(window.table().rowOf(playing), -1);
}

#include "tst_MainWindow.moc"
