#pragma once

#include "defaultMonitorFactory.h"
#include "dirUpdateVisitorNull.h"

#include <functional>
#include <memory>
#include <string>

namespace dirmonitor {

/// The monitor actor's worker: asks the factory for a monitor of its folder
/// and drives it, handing full paths to the callbacks (any may be empty).
class dirMonitorWorker : public dirUpdateVisitorNull {
public:
    using callback = std::function<void(const std::string &path)>;

    dirMonitorWorker(std::string folder, callback added, callback removed, callback written,
        std::shared_ptr<monitorFactory> factory);

    /// Asks the factory for the monitor and starts it for a walk of the
    /// folder (see dirMonitor::startForWalk), before the monitor's thread
    /// runs; false when that monitor lists the folder on its own.
    bool startForWalk();
    /// The walk is about to list `folder` (the folder joined with names, as
    /// the walk spells it). Walk's thread.
    void watchFolder(const std::string &folder);

    /// Runs on the monitor's thread until that thread is interrupted; returns
    /// at once when the folder cannot be watched.
    void run();

    void fileAdded(const std::string &name) override;
    void fileRemoved(const std::string &name) override;
    void fileWritten(const std::string &name) override;

    /// How long one wait for changes lasts, and so the longest delay before a stop is seen.
    static constexpr int kProcessTimeoutMs = 1000;

private:
    std::string fullPath(const std::string &name) const;
    void report(const callback &to, const std::string &name) const;

    std::string m_folder;
    callback m_added;
    callback m_removed;
    callback m_written;
    std::shared_ptr<monitorFactory> m_factory;
    std::unique_ptr<dirMonitor> m_monitor;
    /// Set before the monitor's thread starts.
    bool m_startedForWalk = false;
};

} // namespace dirmonitor
