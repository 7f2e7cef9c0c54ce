/*
 * Times how fast RecordingsTableWidgetManager fills an offscreen Qt table, against a QTableWidget
 * filled with stock items carrying the same texts, and prints both rates and their ratio. main
 * takes its own flags, forces the offscreen platform, builds the shared records once, then
 * registers both benchmarks with manual time and one iteration each. Both benchmarks push gRecords
 * through feedInBatches, which times every batch together with the paint that follows it. record
 * keeps the best total per benchmark name in gBestSeconds, and main reads those totals for the
 * summary line.
 */
#include "RecordingsTableWidgetManager.h"
#include "RecordingTextFormats.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTableWidget>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Usage: app_table_bench [--rows=N] [--batch=N] [--fill-only] [benchmark options]
//
// Fills an offscreen 1280x800 table with N records (default 150000) in
// batches of `batch` (default 2500, what the main window collects in 50 ms),
// letting the table paint after every batch. The baseline fills a plain
// table widget with stock items carrying the same texts and paths.
// Reports rows per second, the worst batch (the longest the user interface
// is blocked), the heap the filled table holds, and the one-off costs after
// the fill: the sort when the sorting timer fires, auto-sizing the columns,
// refreshing every row, and clearing.

namespace {

// Also sets how many changed records the refresh step builds and how many items each iteration
// reports, so all of them match gRecords.
int gRows = 150000;
int gBatch = 2500;
bool gFillOnly = false;
std::vector<RecordingInfoPtr> gRecords;
// Best total fill seconds by benchmark name; a zero entry means nothing has been recorded yet.
std::map<std::string, double> gBestSeconds;

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the system clock cannot skew a timing.
double secondsSince(Clock::time_point begin)
{
    return std::chrono::duration<double>(Clock::now() - begin).count();
}

// Uses glibc's mallinfo2, where uordblks is the bytes held by allocations; the difference of two
// readings is the heap a fill added.
double heapMegabytes()
{
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

// Deterministic in i: the same index always gives the same start, line, path and number, so a
// second call with other notes yields records for the same paths.
std::vector<RecordingInfoPtr> makeRecords(int count, const QString &notes)
{
    std::vector<RecordingInfoPtr> records;
    records.reserve(size_t(count));
    const QDateTime origin(QDate(2024, 1, 1), QTime(0, 0));
    for (int i = 0; i < count; ++i) {
        auto record = std::make_shared<RecordingInfo>();
        const int line = i % 32 + 1;
        // Starts out of order, as several line folders are walked at once.
        record->start = origin.addSecs(qint64((i * 7919LL) % (count * 60LL)));
        record->lineName = QStringLiteral("Line %1").arg(line);
        record->path = QStringLiteral("/srv/LOGGER AUDIO/Line %1/%2/%3_%4.au")
                           .arg(line)
                           .arg(record->start.toString(QStringLiteral("yyyyMMdd")))
                           .arg(record->start.toString(QStringLiteral("HHmmss")))
                           .arg(i);
        record->length = (i * 37) % 3600;
        // Every third record has no direction; the rest alternate by parity, so i = 1 gives
        // direction_t(1), i = 2 gives direction_t(0), and i = 3 gives none.
        record->direction = i % 3 == 0 ? std::optional<direction_t>() : std::optional<direction_t>(direction_t(i % 2));
        record->number = QString::number(2125550000LL + i);
        // A quarter of the records carry a caller ID and a fifth carry a caller name.
        if (i % 4 == 0)
            record->cid = QString::number(5550000 + i % 10000);
        if (i % 5 == 0)
            record->cidName = QStringLiteral("CALLER %1").arg(i % 1000);
        record->notes = notes;
        records.push_back(std::move(record));
    }
    return records;
}

// Shows the view and runs the event loop before returning, so the first layout and paint fall
// outside the timed fill.
template <typename Table = QTableView>
std::unique_ptr<Table> makeTable()
{
    auto table = std::make_unique<Table>();
    table->resize(1280, 800);
    table->show();
    QApplication::processEvents();
    return table;
}

// Records a zero or a slower time in gBestSeconds only when no entry exists yet.
void record(benchmark::State &state, const std::string &name, double seconds)
{
    state.SetIterationTime(seconds);
    auto &best = gBestSeconds[name];
    if (best == 0 || seconds < best)
        best = seconds;
}

struct BatchTimes {
    std::vector<double> seconds;
    double percentile(double p) const
    {
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        // Takes index floor(p·n), clamped to n−1: with 60 batches, p = 0.95 picks index 57, and p
        // = 1.0 picks 60, clamped to 59, the slowest; an empty list gives 0.
        return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))];
    }
    void report(benchmark::State &state, const std::string &prefix) const
    {
        state.counters[prefix + "p50_ms"] = percentile(0.5) * 1000;
        state.counters[prefix + "p95_ms"] = percentile(0.95) * 1000;
        state.counters[prefix + "worst_ms"] = percentile(1.0) * 1000;
        // Gives the position of the slowest batch in feed order; with no batches, max_element
        // returns the end, which also yields 0.
        state.counters[prefix + "worst_at"] =
            double(std::max_element(seconds.begin(), seconds.end()) - seconds.begin());
    }
};

/// Feeds `records` in batches through `addBatch`, painting after each.
template <typename AddBatch>
BatchTimes feedInBatches(const std::vector<RecordingInfoPtr> &records, AddBatch addBatch)
{
    BatchTimes times;
    // With 150000 rows and batches of 2500 this makes 60 batches; std::min shortens the last one
    // when the row count is not a multiple of the batch size.
    for (size_t first = 0; first < records.size(); first += size_t(gBatch)) {
        const auto begin = Clock::now();
        const size_t end = std::min(records.size(), first + size_t(gBatch));
        // Copies the batch into a new vector on every call, inside the timed region.
        addBatch(std::vector<RecordingInfoPtr>(records.begin() + qsizetype(first), records.begin() + qsizetype(end)));
        // Lets the table paint before the clock stops, so each time is how long the user interface
        // stays blocked by that batch.
        QApplication::processEvents();
        times.seconds.push_back(secondsSince(begin));
    }
    return times;
}

void BM_ManagerFill(benchmark::State &state)
{
    for (auto _ : state) {
        auto table = makeTable();
        RecordingsTableWidgetManager manager(table.get());
        const double heapBefore = heapMegabytes();
        const auto begin = Clock::now();
        const BatchTimes fill =
            feedInBatches(gRecords, [&](const std::vector<RecordingInfoPtr> &batch) { manager.addRecordings(batch); });
        record(state, "manager fill", secondsSince(begin));
        fill.report(state, "batch_");
        // Read after the fill, while the table and manager still hold every row.
        state.counters["heap_MB"] = heapMegabytes() - heapBefore;
        state.counters["rows"] = manager.rowCount();
        // With --fill-only the table is dropped here, without timing the sort, format switch,
        // autosize, refresh or clear.
        if (gFillOnly)
            continue;

        auto step = Clock::now();
        table->setSortingEnabled(true); // what the sorting timer does
        state.counters["sort_ms"] = secondsSince(step) * 1000;

        step = Clock::now();
        // Switches to 12-hour times; processEvents lets the repaint count toward the switch.
        manager.setTimeFormat24(false);
        QApplication::processEvents();
        state.counters["format_switch_ms"] = secondsSince(step) * 1000;

        step = Clock::now();
        manager.autosizeColumns();
        state.counters["autosize_ms"] = secondsSince(step) * 1000;

        // Every row again with new notes, into the sorted table.
        const std::vector<RecordingInfoPtr> changed = makeRecords(gRows, QStringLiteral("checked"));
        step = Clock::now();
        const BatchTimes refresh =
            feedInBatches(changed, [&](const std::vector<RecordingInfoPtr> &batch) { manager.addRecordings(batch); });
        state.counters["refresh_all_ms"] = secondsSince(step) * 1000;
        refresh.report(state, "refresh_batch_");

        step = Clock::now();
        manager.clear();
        state.counters["clear_ms"] = secondsSince(step) * 1000;
    }
    state.SetItemsProcessed(state.iterations() * gRows);
}

QTableWidgetItem *stockItem(const QString &text, const QString &path)
{
    auto *item = new QTableWidgetItem(text);
    item->setData(Qt::UserRole, path);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

void BM_PlainTableFill(benchmark::State &state)
{
    // Computed once, outside the timed fill; the 24-hour pattern is used for every date cell.
    const QString pattern = dateTimeDisplayPattern(true);
    for (auto _ : state) {
        auto table = makeTable<QTableWidget>();
        table->setColumnCount(RecordingsTableWidgetManager::ColumnCount);
        table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        const double heapBefore = heapMegabytes();
        const auto begin = Clock::now();
        const BatchTimes fill = feedInBatches(gRecords, [&](const std::vector<RecordingInfoPtr> &batch) {
            // Grows the row count once per batch, then fills rows from the old end onward.
            int row = table->rowCount();
            table->setRowCount(row + int(batch.size()));
            for (const RecordingInfoPtr &r : batch) {
                QTableWidgetItem *date = stockItem(r->start.toString(pattern), r->path);
                // Only the date column is checkable, and every row starts unchecked.
                date->setFlags(date->flags() | Qt::ItemIsUserCheckable);
                date->setCheckState(Qt::Unchecked);
                table->setItem(row, 0, date);
                table->setItem(row, 1, stockItem(r->lineName, r->path));
                // Shows "IN" for any direction that is present, whether 0 or 1, and nothing when
                // the direction is absent.
                table->setItem(row, 2, stockItem(r->direction ? QStringLiteral("IN") : QString(), r->path));
                table->setItem(row, 3, stockItem(formatDuration(r->length, false), r->path));
                table->setItem(row, 4, stockItem(formatPhoneNumber(r->number), r->path));
                table->setItem(row, 5, stockItem(formatPhoneNumber(r->dtmf), r->path));
                table->setItem(row, 6, stockItem(formatPhoneNumber(r->cid), r->path));
                table->setItem(row, 7, stockItem(r->cidName, r->path));
                table->setItem(row, 8, stockItem(r->notes, r->path));
                ++row;
            }
        });
        record(state, "plain table fill", secondsSince(begin));
        fill.report(state, "batch_");
        state.counters["heap_MB"] = heapMegabytes() - heapBefore;
    }
    state.SetItemsProcessed(state.iterations() * gRows);
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        // std::stoi throws on a value that is not a number; --batch is clamped to at least 1,
        // while --rows is taken as given.
        if (arg.rfind("--rows=", 0) == 0)
            gRows = std::stoi(arg.substr(7));
        else if (arg == "--fill-only")
            gFillOnly = true;
        else if (arg.rfind("--batch=", 0) == 0)
            gBatch = std::max(1, std::stoi(arg.substr(8)));
        else
            rest.push_back(argv[i]);
    }
    // Must be set before QApplication is built, because the platform plugin is chosen when the
    // application is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The table's debug lines are not part of the work being measured.
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    // Qt sees only the program name, so benchmark flags never reach Qt's own argument parsing.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    // Built once, before any benchmark runs, so generating the records is never timed.
    gRecords = makeRecords(gRows, QString());

    int benchArgc = int(rest.size());
    benchmark::Initialize(&benchArgc, rest.data());
    // One iteration per run; the reported time is the fill time passed to SetIterationTime, not
    // the wall time of the whole iteration.
    benchmark::RegisterBenchmark("manager fill", BM_ManagerFill)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("plain table fill", BM_PlainTableFill)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double ours = gBestSeconds["manager fill"];
    const double baseline = gBestSeconds["plain table fill"];
    // Rows per second is gRows divided by the best seconds, so 150000 rows in 1.5 s gives 100000;
    // a ratio above 1 means the manager filled faster than the plain table.
    if (ours > 0 && baseline > 0) {
        std::printf("manager fill: %.0f rows/s; plain table fill: %.0f rows/s; ratio %.2f\n", gRows / ours,
            gRows / baseline, baseline / ours);
    }
    return 0;
}
