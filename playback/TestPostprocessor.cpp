/*
 * Holds one FIR filter set up from the band source. reload() rebuilds it under the same lock that
 * process() takes, so the pulling thread filters with either the old bands or the new ones, never
 * with a mix.
 */
#include "TestPostprocessor.h"

TestPostprocessor::TestPostprocessor(BandSource source)
    : m_source(std::move(source))
{
    reload();
}

void TestPostprocessor::reload()
{
    // Read before locking: the settings file is not read under the lock.
    const FilterBands bands = m_source();
    std::lock_guard lock(m_lock);
    // Reset to pass everything first, so that bands disabled since the last reload are dropped.
    m_filter.passAll();
    m_enabled = false;
    for (const FilterBand &band : bands) {
        if (!band.enabled)
            continue;
        m_enabled = true;
        m_filter.rejectBand(band.lower, band.upper);
    }
}

void TestPostprocessor::process(qint64 position, char *data, qint64 length)
{
    std::lock_guard lock(m_lock);
    // With no band enabled the filter does not run and the data is left as it was.
    if (m_enabled)
        m_filter.process(position, data, length);
}

bool TestPostprocessor::anyBandEnabled() const
{
    std::lock_guard lock(m_lock);
    return m_enabled;
}
