/*
 * Returns the live recording for a path, or creates and registers a new one. A dead entry for that
 * path is replaced. Other expired entries are swept only when the map grows past the threshold.
 */
#include "sharedCache.h"

#include "CRecording.h"

#include <iterator>

recording sharedCache::lookup(const std::string &path)
{
    recording result;
    const auto it = m_entries.find(path);
    if (it != m_entries.end()) {
        result = it->second.lock();
        if (!result)
            m_entries.erase(it);
    }
    if (!result) {
        result = recording::make(path);
        m_entries.emplace(path, result);
    }
    if (m_entries.size() > kSweepThreshold)
        std::erase_if(m_entries, [](const auto &entry) { return entry.second.expired(); });
    return result;
}
