#pragma once

#include "dirMonitor.h"
#include "dirUpdateVisitorNull.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace dirmonitor::test {

/// Records notifications as "+name", "-name", "~name" (written), "size N" and "changed".
struct recorder : dirUpdateVisitorNull {
    std::vector<std::string> events;

    void fileAdded(const std::string &name) override { events.push_back("+" + name); }
    void fileRemoved(const std::string &name) override { events.push_back("-" + name); }
    void fileWritten(const std::string &name) override { events.push_back("~" + name); }
    void sizeChanged(std::int64_t size) override { events.push_back("size " + std::to_string(size)); }
    void changed() override { events.push_back("changed"); }

    bool has(const std::string &event) const { return std::count(events.begin(), events.end(), event) > 0; }
    long count(const std::string &event) const { return std::count(events.begin(), events.end(), event); }
    /// The events without the writes, which come with every file written.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> result;
        std::copy_if(events.begin(), events.end(), std::back_inserter(result),
            [](const std::string &e) { return !e.starts_with('~'); });
        return result;
    }
};

struct idleCounter : dirUpdateVisitorNull {
    int idles = 0;
    void idle() override { ++idles; }
};

/// Drives the monitor until `done` holds or a generous deadline passes.
inline bool driveUntil(dirMonitor &monitor, const std::function<bool()> &done,
    std::chrono::seconds deadline = std::chrono::seconds(15))
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        monitor.process(100);
    }
    return true;
}

inline bool driveUntilSeen(dirMonitor &monitor, const recorder &rec, const std::string &event)
{
    return driveUntil(monitor, [&] { return rec.has(event); });
}

/// How long releasing the owner takes (it stops and joins threads).
template <class Pointer> std::chrono::steady_clock::duration timeToDrop(Pointer &owner)
{
    const auto begin = std::chrono::steady_clock::now();
    owner.reset();
    return std::chrono::steady_clock::now() - begin;
}

inline void writeFile(const std::filesystem::path &path, const std::string &content = "x")
{
    std::ofstream(path, std::ios::binary) << content;
}

} // namespace dirmonitor::test
