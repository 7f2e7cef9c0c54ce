/*
 * Converts the filter bands to and from three parallel settings lists (enabled flags, lower
 * bounds, upper bounds); entry i of each list belongs to band i. Reading tolerates lists that are
 * short or hold bad entries, and saving writes kFilterBandCount entries to each list.
 */
#include "FilterBandSettings.h"

#include "ProgramSettings.h"

namespace {

// An entry is trimmed before parsing: " 300 " gives 300, while "abc" or an index past the list
// gives the fallback.
int entryOr(const QStringList &list, int index, int fallback)
{
    if (index >= list.size())
        return fallback;
    bool ok = false;
    const int value = list[index].trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

FilterBands readFilterBands()
{
    const QStringList enabled = Settings::Filters::readFiltersEnabled();
    const QStringList lower = Settings::Filters::readFiltersMinFreq();
    const QStringList upper = Settings::Filters::readFiltersMaxFreq();
    FilterBands bands;
    for (int i = 0; i < kFilterBandCount; ++i) {
        FilterBand &band = bands[std::size_t(i)];
        // Any nonzero integer enables the band, so "2" does as well.
        band.enabled = entryOr(enabled, i, 0) != 0;
        // The fallbacks come from a default band. Entries past kFilterBandCount are ignored, and
        // lower is not checked against upper.
        band.lower = entryOr(lower, i, FilterBand {}.lower);
        band.upper = entryOr(upper, i, FilterBand {}.upper);
    }
    return bands;
}

void saveFilterBands(const FilterBands &bands)
{
    QStringList enabled, lower, upper;
    for (const FilterBand &band : bands) {
        enabled << QString::number(band.enabled ? 1 : 0);
        lower << QString::number(band.lower);
        upper << QString::number(band.upper);
    }
    Settings::Filters::saveFiltersEnabled(enabled);
    Settings::Filters::saveFiltersMinFreq(lower);
    Settings::Filters::saveFiltersMaxFreq(upper);
}
