#pragma once

#include "event_handler.h"
#include "recursive_string_map.h"

#include <map>
#include <string>
#include <vector>

namespace lftest {

/// Listens on the calling thread for as long as it lives: keeps the names of
/// the scopes entered and the running "object_count" totals per type name.
class TraceRecorder {
public:
    TraceRecorder();
    ~TraceRecorder();
    TraceRecorder(const TraceRecorder &) = delete;
    TraceRecorder &operator=(const TraceRecorder &) = delete;

    std::vector<std::string> scopes;
    std::map<std::string, int> objectCount;

private:
    class handler;
    class counter;
    std::unique_ptr<counter> m_counter;
    std::unique_ptr<trace::scopedHandler> m_installed;
};

} // namespace lftest
