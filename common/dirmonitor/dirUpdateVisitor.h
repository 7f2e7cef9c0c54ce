#pragma once

#include <cstdint>
#include <string>

namespace dirmonitor {

/// What a `dirMonitor` reports to; called on the thread that calls `dirMonitor::process`.
class dirUpdateVisitor {
public:
    virtual ~dirUpdateVisitor() = default;

    /// The watched single file changed (follows `sizeChanged`).
    virtual void changed() = 0;
    /// The watched single file has a new size.
    virtual void sizeChanged(std::int64_t newSize) = 0;
    /// A file or folder appeared; `name` is relative to the watched folder and
    /// may contain subfolders ("Line02/x.au").
    virtual void fileAdded(const std::string &name) = 0;
    /// A file or folder disappeared; relative as for `fileAdded`.
    virtual void fileRemoved(const std::string &name) = 0;
    /// A file was written to; relative as for `fileAdded`. Which files a
    /// monitor reports this for is its own to say.
    virtual void fileWritten(const std::string &name) = 0;
    /// A wait ended without any change.
    virtual void idle() = 0;
};

} // namespace dirmonitor
