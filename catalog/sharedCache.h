#pragma once

#include "auManager.h"

#include <string>
#include <unordered_map>

/// The recordings that somebody still uses, by exact path. An entry never
/// keeps its recording alive; expired entries are swept once the map grows
/// past kSweepThreshold entries.
class sharedCache {
public:
    static constexpr std::size_t kSweepThreshold = 64;

    /// The live recording of `path`, or a new, not yet loaded one.
    recording lookup(const std::string &path);
    std::size_t size() const { return m_entries.size(); }

private:
    std::unordered_map<std::string, recording::weak> m_entries;
};
