/*
 * Two semaphores bound the queue: m_free counts free places, taken by post and returned by take,
 * and m_queued counts events plus pending wake-ups, which take waits on before locking. close
 * releases a single free place; each poster woken by it sees the closed flag and releases the
 * place again, so waiting posters leave one after another.
 */
#include "monitorEventQueue.h"

#include <chrono>
#include <utility>

namespace dirmonitor {

monitorEventQueue::monitorEventQueue(std::ptrdiff_t capacity)
    : m_free(capacity)
{
}

bool monitorEventQueue::post(monitorEvent event)
{
    m_free.acquire();
    {
        std::lock_guard lock(m_lock);
        if (!m_closed) {
            m_events.push_back(std::move(event));
            m_queued.release();
            return true;
        }
    }
    // Closed: hand the wake-up on to the next waiting poster.
    m_free.release();
    return false;
}

bool monitorEventQueue::take(monitorEvent &out, int timeoutMs)
{
    if (timeoutMs < 0)
        m_queued.acquire();
    else if (!m_queued.try_acquire_for(std::chrono::milliseconds(timeoutMs)))
        return false;
    {
        std::lock_guard lock(m_lock);
        // A wake-up counts like an event but brings none.
        if (m_events.empty())
            return false;
        out = std::move(m_events.front());
        m_events.pop_front();
    }
    // Returned only once an event has left the deque, so it never holds more than the capacity; a
    // wake-up returns false above without giving a place back.
    m_free.release();
    return true;
}

void monitorEventQueue::wake()
{
    m_queued.release();
}

void monitorEventQueue::close()
{
    {
        std::lock_guard lock(m_lock);
        if (m_closed)
            return;
        m_closed = true;
    }
    m_free.release();
}

} // namespace dirmonitor
