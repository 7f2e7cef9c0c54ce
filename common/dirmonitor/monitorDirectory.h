#pragma once

#include "defaultMonitorFactory.h"

#include <functional>
#include <memory>
#include <string>

namespace dirmonitor {

/// Watches the tree below `root` on a thread of its own ("Directory monitor
/// for <root>") and calls, on that thread, `added` or `removed` with the root
/// joined with the relative name of each file or folder that appeared or
/// disappeared (renames inside the tree are not reported), and `written` the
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

} // namespace dirmonitor
