#pragma once

#include <string>

namespace dirmonitor {

/// One change found by a poller; `path` is absolute.
struct monitorEvent {
    enum kind_t : int { added = 0, changed = 1, sizeChanged = 2, removed = 3, written = 4 };

    kind_t kind = added;
    std::string path;
};

} // namespace dirmonitor
