#pragma once

#include "dirMonitor.h"
#include "monitorEventQueue.h"
#include "threadController.h"

#include <filesystem>

namespace dirmonitor {

/// Watches a folder tree by polling, for file systems that deliver no change
/// notifications: one thread per folder compares the folder's listing about
/// once a second, checks the files that appeared for writes, and queues what
/// changed (at most 16 events wait at a time); `process` reports one queued
/// event per call.
class dirMonitorPoll : public dirMonitor {
public:
    dirMonitorPoll() = default;
    /// Stops and joins every polling thread; events still queued are dropped.
    ~dirMonitorPoll() override;
    dirMonitorPoll(const dirMonitorPoll &) = delete;
    dirMonitorPoll &operator=(const dirMonitorPoll &) = delete;

    /// Call once. Always succeeds; a path that does not exist is simply never reported on.
    bool start(const std::string &path, dirUpdateVisitor *visitor, std::int64_t *size = nullptr) override;
    void process(int timeoutMs) override;

    static constexpr int kQueueSize = 16;

private:
    dirUpdateVisitor *m_visitor = nullptr;
    std::filesystem::path m_root;
    monitorEventQueue m_queue { kQueueSize };
    threadController m_controller;
};

} // namespace dirmonitor
