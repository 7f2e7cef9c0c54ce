#pragma once

#include "dirUpdateVisitor.h"

namespace dirmonitor {

/// Ignores every notification; receivers override what they need.
class dirUpdateVisitorNull : public dirUpdateVisitor {
public:
    void changed() override { }
    void sizeChanged(std::int64_t) override { }
    void fileAdded(const std::string &) override { }
    void fileRemoved(const std::string &) override { }
    void fileWritten(const std::string &) override { }
    void idle() override { }
};

} // namespace dirmonitor
