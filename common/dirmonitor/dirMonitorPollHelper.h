#pragma once

#include "controllableThread.h"
#include "monitorEventQueue.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <sys/types.h>

namespace dirmonitor {

/// Polls one folder (or one file) about once a second and posts what
/// appeared or disappeared; folders that appear get a poller of their own.
/// A file renamed over a known one (a new inode under a known name) is
/// posted as added.
/// A file that appears is also watched for writes (a change of its size or
/// time) until it has rested for `kQuietCycles` cycles: a logger creates a
/// recording before it writes the header. Older files are not watched, as
/// checking every file each second would cost too much on a network share.
class dirMonitorPollHelper : public controllableThread {
public:
    /// Builds the poller for the absolute, normalized `path`; `launch` it
    /// through `controller`. With `initial`, what the folder holds now is
    /// taken as known and its subfolders get pollers alike; otherwise
    /// everything already inside is posted as added at once.
    dirMonitorPollHelper(
        threadController &controller, monitorEventQueue &queue, std::filesystem::path path, bool initial);

    static constexpr std::chrono::milliseconds kInterval { 1000 };
    static constexpr int kQuietCycles = 60;

protected:
    void threadFunction() override;

private:
    struct fileState {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type time;
        int quietCycles = 0;
    };

    std::optional<std::filesystem::file_time_type> readTime() const;
    static std::optional<fileState> readFileState(const std::string &path);
    /// Posts a written event for every watched new file that changed; false
    /// when the queue refused one.
    bool reportWrites();
    bool timeFollowsChanges();
    void list(bool initial);
    /// One comparison cycle; false when the queue refused an event.
    bool compare();

    monitorEventQueue &m_queue;
    std::filesystem::path m_path;
    bool m_isFolder;
    std::optional<std::filesystem::file_time_type> m_lastTime;
    bool m_forceCompare = false;
    /// Entry path -> inode: a file renamed over a known one is new.
    std::map<std::string, ino_t> m_known;
    std::map<std::string, ino_t> m_current;
    std::map<std::string, fileState> m_newFiles;
};

} // namespace dirmonitor
