// The main window fed by a real scan of XML catalogs describing N recordings
// (default 150000): time from BEGIN SCAN to the last row, once with a cold
// and once with a warm cache, the event loop's gaps meanwhile (a 5 ms timer
// measures them, the sort after the last row included) and the process's
// resident memory. Then, on the full table: sorting by each kind of column,
// selecting every row (with what the window does on a selection change),
// 400 re-read recordings arriving one by one into a table sorted by Notes,
// and typing into the quick search. Prints each figure next to its goal.
// With --keystrokes only one scan runs, the table is sorted by Notes and the
// quick search is typed into ROUNDS times: each keystroke's median.
//
// Usage: window_bench [--recordings=N] [--work-dir=DIR] [--max-gap-goal=MS] [--keystrokes[=ROUNDS]]
#include "CatalogMetaTypes.h"
#include "DemoCatalog.h"
#include "DemoPlan.h"
#include "MainWindow.h"
#include "ProgramSettings.h"
#include "RecordingsTableWidgetManager.h"
#include "ScanSession.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget> // the table of earlier versions
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void writeCatalogTree(const fs::path &root, int recordings)
{
    if (fs::exists(root))
        return;
    demo::DemoOptions options;
    options.calls = recordings;
    options.lines = 16;
    options.days = 60;
    options.seed = 3;
    const auto plan = demo::planDemo(options);
    std::map<fs::path, std::vector<demo::CatalogEntry>> catalogs;
    for (const auto &r : plan)
        catalogs[root / r.lineName / r.dateFolder].push_back({&r, 16384, 64000});
    for (const auto &[folder, entries] : catalogs) {
        fs::create_directories(folder);
        demo::writeCatalog(QString::fromStdString((folder / demo::kDemoCatalogName).string()), entries);
    }
}

long statusKiB(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

/// Measures the intervals between ticks of a fast timer: a long interval is
/// a moment the window did not answer.
class GapMeter : public QObject {
public:
    GapMeter()
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_gaps.push_back(m_clock.restart());
            m_ends.push_back(m_since.elapsed());
        });
    }
    void start()
    {
        m_gaps.clear();
        m_ends.clear();
        m_clock.start();
        m_since.start();
        m_timer.start();
    }
    /// The `count` longest gaps as "gap ms at s", where s is when the gap
    /// ended, from start(): shows which moment of a scan held the loop.
    std::string worstMoments(std::size_t count) const
    {
        std::vector<std::size_t> order(m_gaps.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        count = std::min(count, order.size());
        std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(count), order.end(),
            [this](std::size_t a, std::size_t b) { return m_gaps[a] > m_gaps[b]; });
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            char part[48];
            std::snprintf(part, sizeof part, "%s%lld ms at %.2f s", i ? ", " : "", (long long)m_gaps[order[i]],
                double(m_ends[order[i]]) / 1000.0);
            text += part;
        }
        return text;
    }
    void stop() { m_timer.stop(); }
    qint64 percentile(double p) const
    {
        if (m_gaps.empty())
            return 0;
        std::vector<qint64> sorted = m_gaps;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, static_cast<size_t>(p * double(sorted.size())))];
    }
    qint64 maximum() const { return m_gaps.empty() ? 0 : *std::max_element(m_gaps.begin(), m_gaps.end()); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    QElapsedTimer m_since;
    std::vector<qint64> m_gaps;
    std::vector<qint64> m_ends; ///< ms from start() to each gap's end
};

struct ScanFigures {
    double seconds = 0; ///< to the last row
    double scanSeconds = 0; ///< to the scan's end
    qint64 p99 = 0;
    qint64 worst = 0;
    std::string worstMoments;
    int rows = 0;
    long residentMiB = 0;
    long peakMiB = 0; ///< of the process so far
};

ScanFigures scanOnce(MainWindow &window, int expected)
{
    GapMeter gaps;
    QElapsedTimer clock;
    gaps.start();
    clock.start();
    window.updateUI(); // the button follows the scan state at the next tick
    const ScanSession &session = window.scanSession();
    const AudioDirectoryScanner *previous = session.scanner();
    window.findChild<QPushButton *>("btnBeginScan")->click();
    // Every scan runs on a scanner of its own: wait for it, then for its last row.
    ScanFigures figures;
    while (clock.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (session.scanner() == previous || window.table().rowCount() < expected)
            continue;
        if (figures.seconds == 0)
            figures.seconds = double(clock.elapsed()) / 1000.0;
        if (!session.isScanning())
            break;
    }
    figures.scanSeconds = double(clock.elapsed()) / 1000.0;
    window.updateUI(); // the window's tick after a scan's end
    gaps.stop();
    figures.p99 = gaps.percentile(0.99);
    figures.worst = gaps.maximum();
    figures.worstMoments = gaps.worstMoments(3);
    figures.rows = window.table().rowCount();
    figures.residentMiB = statusKiB("VmRSS") / 1024;
    figures.peakMiB = statusKiB("VmHWM") / 1024;
    return figures;
}

void waitForSorting(MainWindow &window)
{
    QElapsedTimer clock;
    clock.start();
    while (window.table().isSortingHeld() && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
}

/// Runs `work` with the gap meter on and returns its duration; the meter's
/// worst gap is what the user waited.
template <typename Work>
qint64 timed(GapMeter &gaps, Work work)
{
    QElapsedTimer clock;
    gaps.start();
    clock.start();
    work();
    QCoreApplication::processEvents(); // the repaint belongs to it
    const qint64 elapsed = clock.elapsed();
    gaps.stop();
    return elapsed;
}

struct TableFigures {
    qint64 sortDateMs = 0;
    qint64 sortNumberMs = 0;
    qint64 sortNotesMs = 0;
    qint64 selectAllMs = 0;
    qint64 rereadWorstGapMs = 0;
    qint64 rereadMs = 0;
    qint64 keystrokeWorstMs = -1; ///< -1: the window has no quick search
    int searchRows = -1;
};

std::vector<qint64> typeSearches(MainWindow &window, GapMeter &gaps, TableFigures &figures);

TableFigures tableOperations(MainWindow &window)
{
    TableFigures figures;
    QTableView *view = window.table().table();
    waitForSorting(window);
    GapMeter gaps;
    // As a click on a header does.
    QHeaderView *header = view->horizontalHeader();
    figures.sortNumberMs = timed(gaps, [header] { header->setSortIndicator(4, Qt::AscendingOrder); });
    figures.sortDateMs = timed(gaps, [header] { header->setSortIndicator(0, Qt::DescendingOrder); });
    figures.sortNotesMs = timed(gaps, [header] { header->setSortIndicator(8, Qt::AscendingOrder); });

    // Select all as Ctrl+A does, then what the window reads of a selection.
    figures.selectAllMs = timed(gaps, [&window, view] {
        view->selectAll();
        QCoreApplication::processEvents();
        window.updateUI();
        (void)window.table().selectedRecords();
    });
    view->clearSelection();

    // 400 recordings read again after an analysis: new notes move their rows
    // in the table sorted by Notes; they arrive one at a time.
    std::vector<RecordingInfoPtr> rereads;
    const int rows = window.table().rowCount();
    for (int i = 0; i < 400 && rows > 0; ++i) {
        auto changed = std::make_shared<RecordingInfo>(*window.table().recordAt(int((qint64(i) * 7919) % rows)));
        changed->notes = QStringLiteral("analysed %1").arg((i * 37) % 400);
        rereads.push_back(std::move(changed));
    }
    QElapsedTimer clock;
    gaps.start();
    clock.start();
    for (const RecordingInfoPtr &record : rereads) {
        QTimer::singleShot(0, &window, [&window, record] { window.table().addRecordings({record}); });
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCoreApplication::processEvents();
    figures.rereadMs = clock.elapsed();
    gaps.stop();
    figures.rereadWorstGapMs = gaps.maximum();

    typeSearches(window, gaps, figures);
    return figures;
}

/// The texts typed into the quick search, one keystroke each, from an empty
/// box back to an empty box twice.
const QStringList &keystrokes()
{
    static const QStringList texts = {QStringLiteral("5"), QStringLiteral("55"), QStringLiteral("555"),
        QStringLiteral("5551"), QStringLiteral("555"), QStringLiteral(""), QStringLiteral("l"), QStringLiteral("li"),
        QStringLiteral("")};
    return texts;
}

/// Types `keystrokes()` once; returns each keystroke's duration, or nothing
/// when the window has no quick search.
std::vector<qint64> typeSearches(MainWindow &window, GapMeter &gaps, TableFigures &figures)
{
    auto *search = window.findChild<QLineEdit *>(QStringLiteral("txtQuickSearch"));
    if (!search)
        return {};
    std::vector<qint64> durations;
    figures.keystrokeWorstMs = std::max<qint64>(figures.keystrokeWorstMs, 0);
    for (const QString &text : keystrokes()) {
        durations.push_back(timed(gaps, [search, &text] { search->setText(text); }));
        figures.keystrokeWorstMs = std::max(figures.keystrokeWorstMs, durations.back());
        if (text == QLatin1String("5551"))
            figures.searchRows = window.table().rowCount();
    }
    return durations;
}

/// One scan, the table sorted by Notes, then `rounds` times the keystrokes:
/// the median of each keystroke and the memory meanwhile.
int keystrokesOnly(MainWindow &window, int recordings, int rounds)
{
    const ScanFigures scan = scanOnce(window, recordings);
    waitForSorting(window);
    window.table().table()->horizontalHeader()->setSortIndicator(8, Qt::AscendingOrder);
    QCoreApplication::processEvents();
    GapMeter gaps;
    TableFigures figures;
    std::vector<std::vector<qint64>> byKeystroke(size_t(keystrokes().size()));
    // A profiler attached from here on sees the typing alone.
    std::printf("typing, pid %lld\n", (long long)QCoreApplication::applicationPid());
    std::fflush(stdout);
    for (int round = 0; round < rounds; ++round) {
        const std::vector<qint64> durations = typeSearches(window, gaps, figures);
        for (size_t i = 0; i < durations.size(); ++i)
            byKeystroke[i].push_back(durations[i]);
    }
    std::printf("rows %d, resident memory after the scan %ld MiB, after typing %ld MiB, peak %ld MiB\n", scan.rows,
        scan.residentMiB, statusKiB("VmRSS") / 1024, statusKiB("VmHWM") / 1024);
    std::printf("%-10s %10s %10s  (%d rounds)\n", "text", "median ms", "worst ms", rounds);
    for (size_t i = 0; i < byKeystroke.size(); ++i) {
        std::vector<qint64> &times = byKeystroke[i];
        if (times.empty())
            continue;
        std::sort(times.begin(), times.end());
        const QString &text = keystrokes().at(qsizetype(i));
        std::printf("%-10s %10lld %10lld\n", text.isEmpty() ? "(cleared)" : qPrintable(QLatin1Char('"') + text + QLatin1Char('"')),
            (long long)times[times.size() / 2], (long long)times.back());
    }
    std::printf("rows listed for \"5551\": %d\n", figures.searchRows);
    // The same with a tenth of the rows selected, as a shift-click leaves them.
    QTableView *view = window.table().table();
    QAbstractItemModel *model = view->model();
    view->selectionModel()->select(
        QItemSelection(model->index(0, 0), model->index(model->rowCount() / 10, model->columnCount() - 1)),
        QItemSelectionModel::Select);
    auto *search = window.findChild<QLineEdit *>(QStringLiteral("txtQuickSearch"));
    for (const QString &text : {QStringLiteral("5"), QStringLiteral("")}) {
        const qint64 ms = timed(gaps, [search, &text] { search->setText(text); });
        figures.keystrokeWorstMs = std::max(figures.keystrokeWorstMs, ms);
        std::printf("%-10s %10lld  with %d rows selected before, %zu after\n",
            text.isEmpty() ? "(cleared)" : qPrintable(QLatin1Char('"') + text + QLatin1Char('"')), (long long)ms,
            recordings / 10 + 1, window.table().selectedRecords().size());
    }
    const bool met = figures.keystrokeWorstMs >= 0 && figures.keystrokeWorstMs <= 100;
    std::printf("%s\n", met ? "keystroke goal met" : "KEYSTROKE GOAL NOT MET");
    window.close();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    int recordings = 150000;
    qint64 maxGapGoal = -1;
    int keystrokeRounds = 0;
    fs::path workDir = fs::temp_directory_path() / "tessmar-window-bench";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--recordings=", 0) == 0)
            recordings = std::stoi(arg.substr(13));
        else if (arg.rfind("--work-dir=", 0) == 0)
            workDir = arg.substr(11);
        else if (arg.rfind("--max-gap-goal=", 0) == 0)
            maxGapGoal = std::stol(arg.substr(15));
        else if (arg == "--keystrokes")
            keystrokeRounds = 3;
        else if (arg.rfind("--keystrokes=", 0) == 0)
            keystrokeRounds = std::max(1, std::stoi(arg.substr(13)));
        else {
            std::printf("Usage: window_bench [--recordings=N] [--work-dir=DIR] [--max-gap-goal=MS] [--keystrokes[=ROUNDS]]\n"
                        "  --keystrokes  one scan, then only the quick search, ROUNDS times (default 3)\n");
            return arg == "--help" ? 0 : 2;
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    const fs::path root = workDir / ("catalogs-" + std::to_string(recordings));
    std::printf("Writing catalogs of %d recordings to %s (kept for the next run)\n", recordings, root.c_str());
    writeCatalogTree(root, recordings);

    QStandardPaths::setTestModeEnabled(true);
    registerTessmarMetaTypes();
    QApplication app(argc, argv);
    QFile::remove(Settings::settingsFilePath());
    const long baseKiB = statusKiB("VmRSS");

    MainWindow window;
    window.resize(1280, 800);
    window.show();
    window.findChild<QAction *>("actFileMode")->setChecked(false);
    window.findChild<QComboBox *>("cmbRecordingsFolder")->setEditText(QString::fromStdString(root.string()));
    QCoreApplication::processEvents();

    if (keystrokeRounds > 0)
        return keystrokesOnly(window, recordings, keystrokeRounds);
    const ScanFigures cold = scanOnce(window, recordings);
    const ScanFigures warm = scanOnce(window, recordings);
    const long peakKiB = statusKiB("VmHWM");
    const TableFigures table = tableOperations(window);
    const long afterKiB = statusKiB("VmRSS");

    // The goals scale with the table: up to 150000 rows the tighter ones.
    const bool large = recordings > 150000;
    const long memoryGoal = large ? 1024 : 200;
    const qint64 p99Goal = large ? 50 : 30;
    const qint64 worstGoal = maxGapGoal >= 0 ? maxGapGoal : large ? -1 : 100;
    const auto goal = [](qint64 value) { return value < 0 ? std::string("-") : std::string("<= ").append(std::to_string(value)); };
    std::printf("%-44s %10s %10s\n", "figure", "measured", "goal");
    std::printf("%-44s %10d %10d\n", "rows after the cold scan", cold.rows, recordings);
    std::printf("%-44s %10.2f %10s\n", "cold cache: seconds to the last row", cold.seconds, "-");
    std::printf("%-44s %10.2f %10s\n", "cold cache: seconds to the scan's end", cold.scanSeconds, "-");
    std::printf("%-44s %10.2f %10s\n", "warm cache: seconds to the last row", warm.seconds, large ? "-" : "<= 3");
    std::printf("%-44s %10.2f %10s\n", "warm cache: seconds to the scan's end", warm.scanSeconds, "-");
    std::printf("%-44s %10lld %10s\n", "event loop gap p99, ms (cold)", (long long)cold.p99, goal(p99Goal).c_str());
    std::printf("%-44s %10lld %10s\n", "event loop gap p99, ms (warm)", (long long)warm.p99, goal(p99Goal).c_str());
    std::printf("%-44s %10lld %10s\n", "event loop gap worst, ms (cold / warm max)",
        (long long)std::max(cold.worst, warm.worst), goal(worstGoal).c_str());
    std::printf("%-44s %10ld %10s\n", "peak resident memory by the cold scan's end", cold.peakMiB, "-");
    std::printf("%-44s %10ld %10s\n", "peak resident memory, MiB", peakKiB / 1024, "-");
    std::printf("%-44s %10ld %10s\n", "resident memory after the cold scan, MiB", cold.residentMiB, "-");
    std::printf("%-44s %10ld %10s\n", "resident memory after the warm scan, MiB", warm.residentMiB,
        goal(memoryGoal).c_str());
    std::printf("%-44s %10ld %10s\n", "resident memory after the table work, MiB", afterKiB / 1024, "-");
    std::printf("%-44s %10ld %10s\n", "resident memory before the window, MiB", baseKiB / 1024, "-");
    std::printf("%-44s %10lld %10s\n", "sort by Number, ms", (long long)table.sortNumberMs, goal(worstGoal).c_str());
    std::printf("%-44s %10lld %10s\n", "sort by Date/Time, ms", (long long)table.sortDateMs, goal(worstGoal).c_str());
    std::printf("%-44s %10lld %10s\n", "sort by Notes, ms", (long long)table.sortNotesMs, goal(worstGoal).c_str());
    std::printf("%-44s %10lld %10s\n", "select all, ms", (long long)table.selectAllMs, large ? "-" : "<= 50");
    std::printf("%-44s %10lld %10s\n", "400 re-reads sorted by Notes: worst gap, ms",
        (long long)table.rereadWorstGapMs, "<= 100");
    std::printf("%-44s %10lld %10s\n", "400 re-reads sorted by Notes: total, ms", (long long)table.rereadMs, "-");
    std::printf("%-44s %10lld %10s\n", "quick search keystroke, worst ms", (long long)table.keystrokeWorstMs, "<= 100");
    std::printf("%-44s %10d %10s\n", "rows listed for \"5551\"", table.searchRows, "-");
    const bool met = warm.rows == recordings && warm.seconds > 0 && (large || warm.seconds <= 3.0) && cold.p99 <= p99Goal
        && warm.p99 <= p99Goal && (worstGoal < 0 || std::max(cold.worst, warm.worst) <= worstGoal)
        && warm.residentMiB <= memoryGoal && (large || table.selectAllMs <= 50) && table.rereadWorstGapMs <= 100
        && table.keystrokeWorstMs >= 0 && table.keystrokeWorstMs <= 100;
    std::printf("longest gaps (cold): %s\n", cold.worstMoments.c_str());
    std::printf("longest gaps (warm): %s\n", warm.worstMoments.c_str());
    std::printf("%s\n", met ? "all goals met" : "GOALS NOT MET");
    window.close();
    return 0;
}
