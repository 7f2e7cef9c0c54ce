/*
 * Converts the search filter configuration to and from the stored program settings, one setting
 * per field of DefaultRecordingsFilter::Config. read and save handle the same fields in the same
 * order, so a saved configuration reads back field for field. The direction is stored as the text
 * IN, OUT or empty, and the content and selected lines pass between QString and std::string.
 */
#include "SearchFilterSettings.h"

#include "ProgramSettings.h"

namespace SearchFilterSettings {

namespace {

// Only the exact texts IN and OUT give a direction; any other text, an empty or lowercase one
// included, gives none.
std::optional<direction_t> directionFromText(const QString &text)
{
    if (text == QLatin1String("IN"))
        return direction_t::incoming;
    if (text == QLatin1String("OUT"))
        return direction_t::outgoing;
    return std::nullopt;
}

// No direction is saved as an empty text, and any direction other than incoming is saved as OUT.
QString directionText(const std::optional<direction_t> &direction)
{
    if (!direction)
        return {};
    return *direction == direction_t::incoming ? QStringLiteral("IN") : QStringLiteral("OUT");
}

} // namespace

DefaultRecordingsFilter::Config read()
{
    using namespace Settings::SearchFilter;
    DefaultRecordingsFilter::Config config;
    config.direction = directionFromText(readDirection());
    config.enableDateFiltering = readEnableDateFiltering();
    config.dateFrom = readDateFrom();
    config.dateTo = readDateTo();
    config.enableTimeFiltering = readEnableTimeFiltering();
    config.timeFrom = readTimeFrom();
    config.timeTo = readTimeTo();
    config.applyTimeToEachDay = readApplyTimeToEachDay();
    config.useRegex = readUseRegex();
    config.minLength = readMinLength();
    // toStdString encodes the stored text as UTF-8.
    config.content = readContent().toStdString();
    config.enableLinesList = readEnableLinesList();
    // Each stored line is appended in stored order.
    for (const QString &line : readSelectedLines())
        config.selectedLines.push_back(line.toStdString());
    config.searchDepth = readSearchDepth();
    config.xavStructureOnly = readXAVStructureOnly();
    config.pelluxMode = readPelluxMode();
    return config;
}

void save(const DefaultRecordingsFilter::Config &config)
{
    using namespace Settings::SearchFilter;
    saveDirection(directionText(config.direction));
    saveEnableDateFiltering(config.enableDateFiltering);
    saveDateFrom(config.dateFrom);
    saveDateTo(config.dateTo);
    saveEnableTimeFiltering(config.enableTimeFiltering);
    saveTimeFrom(config.timeFrom);
    saveTimeTo(config.timeTo);
    saveApplyTimeToEachDay(config.applyTimeToEachDay);
    saveUseRegex(config.useRegex);
    saveMinLength(config.minLength);
    saveContent(QString::fromStdString(config.content));
    saveEnableLinesList(config.enableLinesList);
    // The lines are gathered into one QStringList and stored as a single setting.
    QStringList lines;
    for (const std::string &line : config.selectedLines)
        lines << QString::fromStdString(line);
    saveSelectedLines(lines);
    saveSearchDepth(config.searchDepth);
    saveXAVStructureOnly(config.xavStructureOnly);
    savePelluxMode(config.pelluxMode);
}

} // namespace SearchFilterSettings
