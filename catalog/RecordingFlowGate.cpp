#include "RecordingFlowGate.h"

#include <algorithm>

RecordingFlowGate::RecordingFlowGate(int capacity) : m_capacity(std::max(1, capacity)) {}

void RecordingFlowGate::enter()
{
    std::unique_lock lock(m_lock);
    m_room.wait(lock, [this] { return m_closed || m_inFlight < m_capacity; });
    ++m_inFlight;
}

void RecordingFlowGate::leave()
{
    {
        std::lock_guard lock(m_lock);
        if (m_inFlight > 0)
            --m_inFlight;
    }
    m_room.notify_one();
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
