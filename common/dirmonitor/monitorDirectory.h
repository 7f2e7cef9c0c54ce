#pragma once

#include "defaultMonitorFactory.h"

#include <functional>
#include <memory>
#include <string>

namespace dirmonitor {

/// Watches the tree below `root` on a thread of its own ("Directory monitor
/// for <root>") and calls, on that thread, `added` or `removed` with the root
/// joined with the relative name of each file or folder that appeared or
/// disappeared (a rename inside the tree is both), and `written` the
/// same way for files written to (at least those that appeared while watched;
/// the monitors say which). Any callback may be empty. `factory` picks the
/// monitor; by default `defaultMonitorFactory`. When the root cannot be
/// watched the thread ends by itself. Dropping the returned handle stops the
/// monitor within about a second and waits for its thread; no callback runs
/// after that. Throws actor::launch_error when the thread cannot start.
std::shared_ptr<void> monitorDirectory(const std::string &root,
    std::function<void(const std::string &)> added, std::function<void(const std::string &)> removed,
    std::function<void(const std::string &)> written = nullptr,
    std::shared_ptr<monitorFactory> factory = nullptr);

/// The folders of a walk, for a monitor that shares the walk's listing.
class folderWatches {
public:
    virtual ~folderWatches() = default;
    /// The walk is about to list `folder` (the root, or the root joined with
    /// names below it, as the walk spells them): what changes in it from now
    /// on is reported, so nothing created between the listing and the watch
    /// is missed. Walk's thread.
    virtual void watch(const std::string &folder) = 0;
};

/// monitorDirectory for a tree that the caller walks meanwhile: the monitor
/// lists nothing at its start but watches each folder the walk hands to the
/// returned object's `watch`, so the tree is listed once; folders that appear
/// in watched folders later are watched (and listed) by the monitor itself.
/// Where the monitor cannot take its folders from a walk (the polling one),
/// it lists the tree on its own as monitorDirectory's does and `watch` does
/// nothing. Dropping the returned object stops the monitor as dropping
/// monitorDirectory's handle does.
std::shared_ptr<folderWatches> monitorWalkedDirectory(const std::string &root,
    std::function<void(const std::string &)> added, std::function<void(const std::string &)> removed,
    std::function<void(const std::string &)> written = nullptr,
    std::shared_ptr<monitorFactory> factory = nullptr);

} // namespace dirmonitor
