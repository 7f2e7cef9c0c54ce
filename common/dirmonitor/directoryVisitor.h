#pragma once

#include <memory>
#include <string>
#include <vector>

namespace dirmonitor {

using pathList = std::vector<std::string>;

/// What the directory enumerator reports to. Every call comes on the
/// enumerator's own thread.
class directoryVisitor {
public:
    virtual ~directoryVisitor() = default;

    /// A batch of file paths (at most 128; the last batch may be empty).
    virtual void visitFiles(std::shared_ptr<pathList> files) = 0;
    /// The enumerator is about to list `path`; false skips it and everything below it.
    virtual bool visitDirectory(const std::string &path) = 0;
    /// The walk is over. Not called when the walk was stopped.
    virtual void visitEnd() = 0;
};

} // namespace dirmonitor
