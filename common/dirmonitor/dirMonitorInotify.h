#pragma once

#include "dirMonitor.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

struct inotify_event;

namespace dirmonitor {

/// Change notification through inotify. Watches the folder and every folder
/// below it; folders that appear get a watch of their own and what they
/// already hold is reported as added. Moves into or out of the tree count as
/// added or removed; a file renamed inside the tree is reported as removed
/// under its old name and added under its new one (a file renamed over
/// another is thus added again); so is a renamed folder, followed by
/// everything it holds as added.
/// Started for a walk, it watches only the folders the walk hands it (and the
/// folders that appear in them), so the tree is listed once, by the walk.
/// In folder mode every write to a file in the tree is reported as written
/// (inotify folds repeated writes that nothing else came between).
class dirMonitorInotify : public dirMonitor {
public:
    dirMonitorInotify() = default;
    ~dirMonitorInotify() override;
    dirMonitorInotify(const dirMonitorInotify &) = delete;
    dirMonitorInotify &operator=(const dirMonitorInotify &) = delete;

    bool start(const std::string &path, dirUpdateVisitor *visitor, std::int64_t *size = nullptr) override;
    bool startForWalk(const std::string &path, dirUpdateVisitor *visitor) override;
    void watchFolder(const std::string &relative) override;
    void process(int timeoutMs) override;

private:
    struct pendingMove {
        std::uint32_t cookie;
        std::string name;
        bool isFolder;
    };

    void close();
    /// Forgets any earlier watch and opens a new notification handle.
    bool open(dirUpdateVisitor *visitor);
    /// The watched folder's path relative to the root, if `wd` is still watched.
    std::optional<std::string> watchedFolder(int wd) const;
    void readEvents();
    void handleEvent(const inotify_event &event);
    void handleSingleFileEvent(const inotify_event &event);
    void flushPendingMove();
    /// Watches `relative` and every real folder below it; with `report`, also
    /// reports everything found inside as added.
    void watchTree(const std::string &relative, bool report);
    int addWatch(const std::string &relative);
    void unwatchTree(const std::string &relative);
    void renameTree(const std::string &from, const std::string &to);
    bool checkFileSize();
    std::string absolute(const std::string &relative) const;

    dirUpdateVisitor *m_visitor = nullptr;
    int m_fd = -1;
    /// Made readable by an interruption request while `process` waits.
    int m_wakeFd = -1;
    std::filesystem::path m_folder;
    bool m_singleFile = false;
    std::string m_fileName;
    std::int64_t m_lastSize = -1;
    /// A walk adds watches from its own thread while `process` runs.
    mutable std::mutex m_watchLock;
    std::unordered_map<int, std::string> m_watches;
    std::optional<pendingMove> m_pendingMove;
    // Entries that the listing of a new folder already reported; the creation
    // events that inotify queued for some of them meanwhile are not reported again.
    std::unordered_set<std::string> m_reportedByListing;
    bool m_watchFailureLogged = false;
};

} // namespace dirmonitor
