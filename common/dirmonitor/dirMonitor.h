#pragma once

#include "dirUpdateVisitor.h"

#include <cstdint>
#include <string>

namespace dirmonitor {

/// Watches a folder tree (or a single file) and reports changes to a visitor.
/// One thread drives a monitor: it calls `start` once, then `process` in a loop.
class dirMonitor {
public:
    virtual ~dirMonitor() = default;

    /// Begins watching `path`. The visitor is not owned and must outlive the
    /// monitor. For a single file, `size` (when given) receives its size.
    /// Returns false when nothing can be watched.
    virtual bool start(const std::string &path, dirUpdateVisitor *visitor, std::int64_t *size = nullptr) = 0;
    /// Begins watching the folder `path` without listing it: a walk of the
    /// tree hands each folder to `watchFolder` before it lists the folder, so
    /// the walk and the monitor share one listing. False when this monitor
    /// cannot take its folders from a walk (it lists on its own: use `start`).
    virtual bool startForWalk(const std::string & /*path*/, dirUpdateVisitor * /*visitor*/) { return false; }
    /// After `startForWalk`: changes in the folder `relative` (to the watched
    /// folder; empty for itself) are reported from now on. Callable from any
    /// thread while another drives the monitor.
    virtual void watchFolder(const std::string & /*relative*/) { }
    /// Waits up to `timeoutMs` (no limit when negative) for changes and reports
    /// them, or calls `idle` when there were none.
    virtual void process(int timeoutMs) = 0;
};

} // namespace dirmonitor
