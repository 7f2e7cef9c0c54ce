/*
 * Lets a worker thread be paused, resumed and stopped from other threads. A command stores the
 * latest state under a mutex and releases a semaphore. The worker takes the semaphore at its own
 * check points, rereads the state and blocks on the semaphore while paused. The destructor joins
 * the thread.
 */
#include "controllableThread.h"

#include "threadController.h"

#include <cstdio>
#include <exception>

namespace dirmonitor {

controllableThread::controllableThread(threadController &controller)
    : m_controller(controller)
{
}

controllableThread::~controllableThread()
{
    join();
}

void controllableThread::pause()
{
    send(kPause);
}

void controllableThread::resume()
{
    send(kRun);
}

void controllableThread::stop()
{
    send(kStop);
}

void controllableThread::send(state_t state)
{
    {
        std::lock_guard lock(m_commandLock);
        // Only the latest state is kept, but every send adds a semaphore count, so the worker may
        // wake once per extra count and reread the same state.
        m_state = state;
    }
    m_commandSignal.release();
}

bool controllableThread::handleCommand()
{
    for (;;) {
        state_t state;
        {
            std::lock_guard lock(m_commandLock);
            state = m_state;
        }
        // Stopping is latched: once seen, a later resume does not undo it.
        if (state == kStop)
            m_stopped = true;
        if (state != kPause)
            return m_stopped;
        // While paused, this blocks until the next command arrives, then the loop rereads the
        // state.
        m_commandSignal.acquire();
    }
}

bool controllableThread::mustStop()
{
    // After a stop no count is taken; with no command pending, this returns at once without
    // locking.
    if (m_stopped || !m_commandSignal.try_acquire())
        return m_stopped;
    return handleCommand();
}

bool controllableThread::sleepUnlessStopped(std::chrono::milliseconds duration)
{
    // Waits on the semaphore instead of sleeping, so any command cuts the wait short.
    if (m_stopped || !m_commandSignal.try_acquire_for(duration))
        return m_stopped;
    return handleCommand();
}

void controllableThread::launch()
{
    m_thread = std::thread([this] {
        try {
            threadFunction();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s:%d controllableThread::launch: a polling thread ended on an error: %s\n",
                __FILE__, __LINE__, e.what());
        }
        // Runs after a normal end and after a caught std::exception alike, so the controller
        // learns that the thread has ended.
        m_controller.unregister(this);
    });
}

void controllableThread::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace dirmonitor
