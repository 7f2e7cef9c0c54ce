#pragma once

#include "controllableThread.h"
#include "monitorEventQueue.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace dirmonitor {

/// Polls one folder (or one file) about once a second and posts what
/// appeared or disappeared; folders that appear get a poller of their own.
class dirMonitorPollHelper : public controllableThread {
public:
    /// Builds the poller for the absolute, normalized `path`; `launch` it
    /// through `controller`. With `initial`, what the folder holds now is
    /// taken as known and its subfolders get pollers alike; otherwise
    /// everything already inside is posted as added at once.
    dirMonitorPollHelper(
        threadController &controller, monitorEventQueue &queue, std::filesystem::path path, bool initial);

    static constexpr std::chrono::milliseconds kInterval { 1000 };

protected:
    void threadFunction() override;

private:
    std::optional<std::filesystem::file_time_type> readTime() const;
    bool timeFollowsChanges();
    void list(bool initial);
    /// One comparison cycle; false when the queue refused an event.
    bool compare();

    monitorEventQueue &m_queue;
    std::filesystem::path m_path;
    bool m_isFolder;
    std::optional<std::filesystem::file_time_type> m_lastTime;
    bool m_forceCompare = false;
    std::set<std::string> m_known;
    std::set<std::string> m_current;
};

} // namespace dirmonitor
