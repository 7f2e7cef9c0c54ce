#pragma once

#include "closure.h"
#include "dirMonitor.h"

#include <cstdint>
#include <memory>
#include <string>

namespace dirmonitor {

using monitorFactory = closure<std::unique_ptr<dirMonitor>, const std::string &>;

/// Picks the monitor for a path: inotify where it sees every change, the
/// polling monitor when the path does not exist, when inotify cannot watch
/// it, or when it lies on a network or FUSE file system (where inotify
/// misses changes made elsewhere).
class defaultMonitorFactory : public monitorFactory {
public:
    std::unique_ptr<dirMonitor> operator()(const std::string &path) override;
};

/// True for the `statfs` file-system types whose remote changes inotify does not see.
bool isPolledFileSystemType(std::uint32_t type);
/// `statfs` of `path`; false when the type cannot be read.
bool liesOnPolledFileSystem(const std::string &path);

} // namespace dirmonitor
