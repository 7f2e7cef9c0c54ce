// The main window fed by a real scan of XML catalogs describing N recordings
// (default 150000): time from BEGIN SCAN to the last row, once with a cold
// and once with a warm cache, the event loop's gaps meanwhile (a 5 ms timer
// measures them) and the process's resident memory. Prints each figure next
// to its goal.
//
// Usage: window_bench [--recordings=N] [--work-dir=DIR]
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
#include <QPushButton>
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
        });
    }
    void start()
    {
        m_gaps.clear();
        m_clock.start();
        m_timer.start();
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
    std::vector<qint64> m_gaps;
};

struct ScanFigures {
    double seconds = 0; ///< to the last row
    double scanSeconds = 0; ///< to the scan's end
    qint64 p99 = 0;
    qint64 worst = 0;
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
    figures.rows = window.table().rowCount();
    figures.residentMiB = statusKiB("VmRSS") / 1024;
    figures.peakMiB = statusKiB("VmHWM") / 1024;
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    int recordings = 150000;
    fs::path workDir = fs::temp_directory_path() / "tessmar-window-bench";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--recordings=", 0) == 0)
            recordings = std::stoi(arg.substr(13));
        else if (arg.rfind("--work-dir=", 0) == 0)
            workDir = arg.substr(11);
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

    const ScanFigures cold = scanOnce(window, recordings);
    const ScanFigures warm = scanOnce(window, recordings);
    const long peakKiB = statusKiB("VmHWM");

    std::printf("%-44s %10s %10s\n", "figure", "measured", "goal");
    std::printf("%-44s %10d %10d\n", "rows after the cold scan", cold.rows, recordings);
    std::printf("%-44s %10.2f %10s\n", "cold cache: seconds to the last row", cold.seconds, "-");
    std::printf("%-44s %10.2f %10s\n", "cold cache: seconds to the scan's end", cold.scanSeconds, "-");
    std::printf("%-44s %10.2f %10s\n", "warm cache: seconds to the last row", warm.seconds, "<= 15");
    std::printf("%-44s %10.2f %10s\n", "warm cache: seconds to the scan's end", warm.scanSeconds, "-");
    std::printf("%-44s %10lld %10s\n", "event loop gap p99, ms (cold)", (long long)cold.p99, "<= 100");
    std::printf("%-44s %10lld %10s\n", "event loop gap p99, ms (warm)", (long long)warm.p99, "<= 100");
    std::printf("%-44s %10lld %10s\n", "event loop gap worst, ms (cold / warm max)",
        (long long)std::max(cold.worst, warm.worst), "-");
    std::printf("%-44s %10ld %10s\n", "peak resident memory by the cold scan's end", cold.peakMiB, "-");
    std::printf("%-44s %10ld %10s\n", "peak resident memory, MiB", peakKiB / 1024, "<= 300");
    std::printf("%-44s %10ld %10s\n", "resident memory after the cold scan, MiB", cold.residentMiB, "-");
    std::printf("%-44s %10ld %10s\n", "resident memory after the warm scan, MiB", warm.residentMiB, "-");
    std::printf("%-44s %10ld %10s\n", "resident memory before the window, MiB", baseKiB / 1024, "-");
    const bool met = warm.rows == recordings && warm.seconds > 0 && warm.seconds <= 15.0 && cold.p99 <= 100 && warm.p99 <= 100
        && peakKiB / 1024 <= 300;
    std::printf("%s\n", met ? "all goals met" : "GOALS NOT MET");
    window.close();
    return 0;
}
