#pragma once

#include "monitorEvent.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <semaphore>

namespace dirmonitor {

/// Bounded first-in-first-out queue between the pollers (many producers) and
/// the monitor's thread (one consumer). Thread-safe.
class monitorEventQueue {
public:
    explicit monitorEventQueue(std::ptrdiff_t capacity = 16);

    /// Waits for a free place and appends the event. Returns false, dropping
    /// the event, once the queue is closed (also when closed while waiting).
    bool post(monitorEvent event);
    /// Waits up to `timeoutMs` (no limit when negative) and removes the oldest
    /// event into `out`. Returns false on time-out.
    bool take(monitorEvent &out, int timeoutMs);
    /// Ends a waiting `take` (or the next one) without an event. Any thread.
    void wake();
    /// Refuses all later posts and releases every poster waiting for room.
    void close();

private:
    std::mutex m_lock;
    std::deque<monitorEvent> m_events;
    bool m_closed = false;
    std::counting_semaphore<> m_free;
    std::counting_semaphore<> m_queued { 0 };
};

} // namespace dirmonitor
