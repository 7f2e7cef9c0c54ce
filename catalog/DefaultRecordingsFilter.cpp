/*
 * Turns each configuration into an immutable State holding normalized line names and the compiled
 * regex. setConfig swaps the shared pointer under a mutex, and each test takes its own copy
 * through state(), so a call keeps the State it started with. acceptPath prunes files and folders
 * by the folder layout before they are read. accept first adds the record to the cache, then tests
 * its line, date and time and, if enabled, its content.
 */
#include "DefaultRecordingsFilter.h"

#include "RecordingsCache.h"
#include "XAV-paths.h"

#include <QRegularExpression>

#include <utility>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/// Folder names and recorded line names may differ in the case of A to Z and
/// in surrounding blanks.
std::string normalizeLine(const std::string &name)
{
    std::size_t begin = 0;
    std::size_t end = name.size();
    // Only these six ASCII blanks are trimmed and only A to Z lowered; for example, "  Line1 \r"
    // becomes "line1".
    while (begin < end && isBlank(name[begin]))
        ++begin;
    while (end > begin && isBlank(name[end - 1]))
        --end;
    std::string result = name.substr(begin, end - begin);
    for (char &c : result) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

} // namespace

struct DefaultRecordingsFilter::State {
    Config config;
    std::vector<std::string> lines;
    QString content;
    /// Compiled once per configuration; shared read-only by the scan threads.
    QRegularExpression regex;

    explicit State(const Config &c)
        : config(c)
        , content(QString::fromStdString(c.content))
    {
        for (const std::string &line : c.selectedLines)
            lines.push_back(normalizeLine(line));
        if (c.useRegex) {
            regex.setPattern(content);
            // Options are set after the pattern, and optimize() then compiles both together.
            if (!c.caseSensitive)
                regex.setPatternOptions(QRegularExpression::CaseInsensitiveOption);
            // Compiling here keeps the concurrent matches free of lazy work.
            if (regex.isValid())
                regex.optimize();
        }
    }

    bool testDate(QDate d) const
    {
        // Both ends are inclusive.
        return !config.enableDateFiltering || (config.dateFrom <= d && d <= config.dateTo);
    }

    bool testTime(QTime t, std::optional<QDate> d) const
    {
        if (!config.enableTimeFiltering)
            return true;
        if (config.applyTimeToEachDay)
            return config.timeFrom <= t && t <= config.timeTo;
        // Layout paths that give a time but no date pass.
        if (!d)
            return true;
        // Example: with dateFrom 3 March and timeFrom 08:00, a record at 08:00 on 3 March is
        // rejected and one at 08:01 passes; a record at timeTo on dateTo passes, and days in
        // between pass at any time.
        if (*d == config.dateFrom && t <= config.timeFrom)
            return false;
        if (*d == config.dateTo && t > config.timeTo)
            return false;
        return true;
    }

    bool testLine(const std::string &name) const
    {
        // Layouts in this mode have no line folders, so the lines list is ignored.
        if (!config.enableLinesList || config.pelluxMode)
            return true;
        const std::string wanted = normalizeLine(name);
        for (const std::string &line : lines) {
            if (line == wanted)
                return true;
        }
        return false;
    }

    bool matchesText(const QString &text) const
    {
        if (config.useRegex)
            return regex.isValid() && regex.match(text).hasMatch();
        return text.contains(content, config.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    }
};

DefaultRecordingsFilter::DefaultRecordingsFilter(std::shared_ptr<RecordingsCache> cache)
    : DefaultRecordingsFilter(std::move(cache), Config())
{
}

DefaultRecordingsFilter::DefaultRecordingsFilter(std::shared_ptr<RecordingsCache> cache, const Config &config)
    : m_cache(std::move(cache))
    , m_state(std::make_shared<const State>(config))
{
}

DefaultRecordingsFilter::~DefaultRecordingsFilter() = default;

bool DefaultRecordingsFilter::setConfig(const Config &config)
{
    // Built outside the lock so compiling the regex does not hold up readers.
    auto state = std::make_shared<const State>(config);
    {
        std::lock_guard lock(m_lock);
        m_state = std::move(state);
    }
    // An invalid configuration is still installed; only the result reports it.
    return isValid(config);
}

DefaultRecordingsFilter::Config DefaultRecordingsFilter::config() const
{
    return state()->config;
}

std::shared_ptr<const DefaultRecordingsFilter::State> DefaultRecordingsFilter::state() const
{
    std::lock_guard lock(m_lock);
    return m_state;
}

bool DefaultRecordingsFilter::isValid(const Config &config)
{
    return validationMessage(config).isEmpty();
}

QString DefaultRecordingsFilter::validationMessage(const Config &config)
{
    QString message;
    if (config.enableDateFiltering && config.dateFrom > config.dateTo)
        message += QStringLiteral("Invalid date range\n");
    // Checked only for the daily window, since the other window's ends fall on different dates.
    if (config.enableTimeFiltering && config.applyTimeToEachDay && config.timeFrom > config.timeTo)
        message += QStringLiteral("Invalid time interval\n");
    if (!config.pelluxMode && config.enableLinesList && config.selectedLines.empty())
        message += QStringLiteral("No lines selected\n");
    return message;
}

bool DefaultRecordingsFilter::isValid() const
{
    return isValid(state()->config);
}

bool DefaultRecordingsFilter::acceptPath(const std::string &relativePath, bool isFolder) const
{
    // The copied pointer keeps this State alive even if setConfig swaps it during the call.
    const auto s = state();
    const Config &c = s->config;
    if (!c.xavStructureOnly) {
        // Without layout checks, files pass by name alone and folders by their depth.
        if (!isFolder)
            return isRecordingFile(relativePath);
        return c.searchDepth == 0 || pathDepth(relativePath) <= c.searchDepth;
    }
    const auto layout = parseLayoutPath(relativePath, isFolder, c.pelluxMode);
    if (!layout)
        return false;
    // Each layout part is tested only when parsed from the path; missing parts pass.
    if (layout->date && !s->testDate(*layout->date))
        return false;
    if (layout->time && !s->testTime(layout->time->time, layout->date))
        return false;
    if (layout->line && c.enableLinesList && !s->testLine(*layout->line))
        return false;
    return true;
}

bool DefaultRecordingsFilter::needsRecordContent() const
{
    const auto s = state();
    // Without layout checks, records are always read. With them, a record is read only for content
    // filtering.
    return s->config.xavStructureOnly ? s->config.enableContentFiltering : true;
}

bool DefaultRecordingsFilter::accept(const RecordingInfoPtr &record, const std::string &relativePath) const
{
    if (!record || !isRecordingFile(relativePath))
        return false;
    // Cached before any test, so rejected records are remembered as well.
    if (m_cache)
        m_cache->add(record);

    const auto s = state();
    const Config &c = s->config;
    if (c.enableLinesList && !c.pelluxMode && !s->testLine(record->lineName.toStdString()))
        return false;
    if (!s->testDate(record->start.date()) || !s->testTime(record->start.time(), record->start.date()))
        return false;
    if (!c.enableContentFiltering)
        return true;
    // No wanted direction accepts any record; a record with no direction fails when one is wanted.
    if (c.direction && record->direction != c.direction)
        return false;
    // -1 marks an unknown length, which fails even a minimum of 0.
    if (static_cast<qint32>(record->length) < c.minLength)
        return false;
    // One matching text among the five is enough for acceptance.
    for (const QString *text :
        { &record->cidName, &record->notes, &record->number, &record->cid, &record->dtmf }) {
        if (s->matchesText(*text))
            return true;
    }
    return false;
}
