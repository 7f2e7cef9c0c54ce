/*
 * Scans a recordings folder with ScanSession and prints what it finds. In JSON mode each record is
 * printed as a line when its batch is handled. In CSV mode there is one row per path, sorted by
 * start time, after the scan ends. The options are validated and turned into a
 * DefaultRecordingsFilter configuration before the scan starts. This thread drives delivery
 * itself: it waits for arrivals and calls deliver in a loop while scanning and, with --watch, for
 * the given seconds. Then stop and a last deliver hand over what remains.
 */
#include "ArgParser.h"
#include "ColumnListRecordingAdapter.h"
#include "Command.h"
#include "LocalPath.h"
#include "CsvExport.h"
#include "DefaultRecordingsFilter.h"
#include "JsonLine.h"
#include "RecordingJson.h"
#include "ScanSession.h"

#include <QFile>
#include <QtGlobal>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>

namespace cli {

namespace {

using namespace std::chrono_literals;

// The record count given to waitForArrivals together with each timeout.
constexpr std::size_t kOutputBatch = 256;

// An absent option gives the fallback, which need not be among the values: the direction passes
// "". A value not in the list throws a usage error listing them, for example "must be one of json,
// csv".
std::string oneOf(const ArgParser &parser, const std::string &name, std::initializer_list<const char *> values,
                  const char *fallback)
{
    const auto value = parser.value(name);
    if (!value)
        return fallback;
    for (const char *allowed : values) {
        if (*value == allowed)
            return *value;
    }
    std::string list;
    for (const char *allowed : values)
        list += (list.empty() ? "" : ", ") + std::string(allowed);
    throw UsageError("option --" + name + " must be one of " + list + ", not \"" + *value + "\"");
}

// An absent option reads as empty text, which fails to parse. Both callers run only after
// rangeGiven has confirmed the option is present.
QDate dateOption(const ArgParser &parser, const std::string &name)
{
    const auto text = parser.value(name).value_or(std::string());
    const QDate date = QDate::fromString(QString::fromStdString(text), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        throw UsageError("option --" + name + " needs a date YYYY-MM-DD, not \"" + text + "\"");
    return date;
}

// Seconds are optional: "08:30" fails the first format and parses with the second.
QTime timeOption(const ArgParser &parser, const std::string &name)
{
    const auto text = QString::fromStdString(parser.value(name).value_or(std::string()));
    QTime time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(text, QStringLiteral("HH:mm"));
    if (!time.isValid())
        throw UsageError("option --" + name + " needs a time HH:MM[:SS], not \"" + text.toStdString() + "\"");
    return time;
}

/// Both options of a range or neither.
bool rangeGiven(const ArgParser &parser, const std::string &from, const std::string &to)
{
    // Giving only one end of a range is a usage error.
    if (parser.has(from) != parser.has(to))
        throw UsageError("options --" + from + " and --" + to + " go together");
    return parser.has(from);
}

DefaultRecordingsFilter::Config filterConfig(const ArgParser &parser)
{
    DefaultRecordingsFilter::Config config;
    // The program's defaults: folder depth 3 and the logger-layout option on.
    config.searchDepth = static_cast<int>(parser.integer("depth", 0, 1000000).value_or(3));
    config.xavStructureOnly = !parser.has("no-layout");
    config.pelluxMode = parser.has("pellux");

    if (rangeGiven(parser, "date-from", "date-to")) {
        config.enableDateFiltering = true;
        config.dateFrom = dateOption(parser, "date-from");
        config.dateTo = dateOption(parser, "date-to");
    }
    if (rangeGiven(parser, "time-from", "time-to")) {
        config.enableTimeFiltering = true;
        config.timeFrom = timeOption(parser, "time-from");
        config.timeTo = timeOption(parser, "time-to");
    }
    config.applyTimeToEachDay = parser.has("each-day");

    // Direction and minimum length belong to the content tests, so asking
    // for either switches those tests on, as a given search text does.
    config.enableContentFiltering = parser.has("content") || parser.has("min-length") || parser.has("direction");
    config.content = parser.value("content").value_or(std::string());
    config.useRegex = parser.has("regex");
    config.minLength = static_cast<int>(parser.integer("min-length", 0, 2147483647).value_or(0));
    // An empty result means no --direction was given, and config.direction stays as it was.
    const std::string direction = oneOf(parser, "direction", {"in", "out"}, "");
    if (!direction.empty())
        config.direction = direction == "in" ? incoming : outgoing;

    // --lines is split on commas, and empty pieces are skipped. For example, "a,,b," gives a and
    // b: begin steps 0, 2, 3, 5, and the last pass, at the string's size, finds no more text. An
    // empty value still switches the list on, with no lines.
    if (const auto lines = parser.value("lines")) {
        config.enableLinesList = true;
        std::size_t begin = 0;
        while (begin <= lines->size()) {
            const auto comma = std::min(lines->find(',', begin), lines->size());
            if (comma > begin)
                config.selectedLines.push_back(lines->substr(begin, comma - begin));
            begin = comma + 1;
        }
    }
    return config;
}

// Installed as Qt's message handler: warnings and anything more serious go to stderr without a
// prefix.
void dropDebugMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // The scanners log every folder and file they visit; only warnings matter here.
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::cerr << message.toStdString() << '\n';
}

// A lone "/" is kept; "/data//" becomes "/data".
std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

int runScan(const ArgParser &parser)
{
    if (parser.positional().size() != 1)
        throw UsageError("expected one recordings folder");

    const std::string mode = oneOf(parser, "mode", {"xml", "file"}, "xml");
    const std::string format = oneOf(parser, "format", {"json", "csv"}, "json");
    const std::string lineName = oneOf(parser, "line-name", {"never", "if-not-set", "always"}, "if-not-set");
    const LineNameAdjustmentMode lineNameMode = lineName == "never"    ? LineNameAdjustmentMode::Never
                                                : lineName == "always" ? LineNameAdjustmentMode::Always
                                                                       : LineNameAdjustmentMode::IfNotSet;
    const auto watchSeconds = parser.integer("watch", 0, 86400);
    const bool spreadsheetSafe = parser.has("spreadsheet-safe");
    // Checked before the scan starts, so a wrong combination writes nothing.
    if (spreadsheetSafe && format != "csv")
        throw UsageError("option --spreadsheet-safe needs --format csv");

    const auto config = filterConfig(parser);
    const std::string root = withoutTrailingSlashes(parser.positional().front());

    // Every local date-time of a record asks the C library for the time
    // zone, which looks at /etc/localtime again each time unless TZ names
    // it; naming the same file once gives the same zone without that.
    if (!std::getenv("TZ"))
        ::setenv("TZ", ":/etc/localtime", 1);
    qInstallMessageHandler(dropDebugMessages);

    // No event loop here: this thread takes the records itself and formats
    // and prints them while the scan goes on. No cache: one scan, no replay;
    // no monitor unless asked to watch.
    ScanSession::Options options;
    options.deliveryIntervalMs = 0;
    options.watch = watchSeconds.has_value();
    options.lineNameMode = [lineNameMode] { return lineNameMode; };
    ScanSession session(options);

    std::vector<RecordingInfoPtr> table;
    std::map<QString, std::size_t> rows;
    // JSON mode prints each record straight away, so the same path can appear again when it
    // changes. CSV mode keeps a table to sort at the end.
    QObject::connect(&session, &ScanSession::recordsArrived, [&](const std::vector<RecordingInfoPtr> &batch) {
        for (const auto &record : batch) {
            if (format == "json") {
                recordingInfoJson(*record).writeTo(std::cout);
                continue;
            }
            // Like the program's table: one row per path, the newest state wins.
            const auto [row, added] = rows.try_emplace(record->path, table.size());
            if (added)
                table.push_back(record);
            else
                table[row->second] = record;
        }
        // While watching, a record is shown when it arrives.
        if (watchSeconds && format == "json")
            std::cout.flush();
    });
    const auto waitAndDeliver = [&](std::chrono::steady_clock::duration timeout) {
        session.waitForArrivals(kOutputBatch, std::chrono::duration_cast<std::chrono::milliseconds>(timeout));
        session.deliver();
    };

    // start returns either nothing or a refusal. A configuration refusal becomes a usage error
    // with its lines joined by "; "; any other refusal is reported as no recordings folder.
    if (const auto refused = session.start(localpath::fromBytes(root), config, mode == "file")) {
        if (refused->reason == ScanSession::Refusal::InvalidConfiguration)
            throw UsageError(refused->message.trimmed().replace('\n', "; ").toStdString());
        throw OperationFailed("no recordings folder at " + root);
    }
    while (session.isScanning())
        waitAndDeliver(10ms);
    if (watchSeconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(*watchSeconds);
        // Each wait is capped at 100 ms and at the time left, so the loop ends within one wait
        // after the deadline.
        for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now())
            waitAndDeliver(std::min<std::chrono::steady_clock::duration>(end - now, 100ms));
    }
    session.stop();
    // The delivery after stop hands over records that arrived since the previous wait.
    session.deliver();

    if (format == "csv") {
        // stable_sort keeps the arrival order among records with equal start times.
        std::stable_sort(table.begin(), table.end(),
                         [](const RecordingInfoPtr &a, const RecordingInfoPtr &b) { return a->start < b->start; });
        // std::cout is flushed before QFile writes to the same stdout, so buffered text from the
        // two does not interleave.
        std::cout.flush();
        QFile out;
        // A failure to open and a failure to write give the same error.
        if (!out.open(stdout, QIODevice::WriteOnly)
            || !writeCsv(out, table, ColumnListRecordingAdapter(ColumnListRecordingAdapter::allColumns()),
                spreadsheetSafe ? CsvCells::spreadsheetSafe : CsvCells::raw))
            throw OperationFailed("can't write the CSV lines");
    }
    return kExitSuccess;
}

} // namespace cli
