/*
 * Counts records in flight under one mutex: enter waits on the condition variable for room or
 * closing, and leave lowers the count and wakes waiters only when it drops below capacity.
 */
#include "RecordingFlowGate.h"

#include <algorithm>

// A capacity below 1 becomes 1, so an empty gate always lets enter through.
RecordingFlowGate::RecordingFlowGate(int capacity) : m_capacity(std::max(1, capacity)) {}

void RecordingFlowGate::enter(int records)
{
    std::unique_lock lock(m_lock);
    m_room.wait(lock, [this] { return m_closed || m_inFlight < m_capacity; });
    m_inFlight += std::max(0, records);
}

void RecordingFlowGate::leave(int records)
{
    bool room = false;
    {
        std::lock_guard lock(m_lock);
        const bool full = m_inFlight >= m_capacity;
        m_inFlight = std::max(0, m_inFlight - std::max(0, records));
        room = full && m_inFlight < m_capacity;
    }
    // Only a full gate has waiters.
    if (room)
        m_room.notify_all();
}

void RecordingFlowGate::close()
{
    {
        std::lock_guard lock(m_lock);
        m_closed = true;
    }
    m_room.notify_all();
}

int RecordingFlowGate::inFlight() const
{
    std::lock_guard lock(m_lock);
    return m_inFlight;
}
