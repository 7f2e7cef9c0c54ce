#pragma once

#include <chrono>
#include <mutex>
#include <semaphore>
#include <thread>

namespace dirmonitor {

class threadController;

/// A thread that takes pause, resume and stop commands. Derived classes give
/// the thread function and call `mustStop` or `sleepUnlessStopped` regularly.
/// Created and owned through `threadController::launch`.
class controllableThread {
public:
    explicit controllableThread(threadController &controller);
    virtual ~controllableThread();
    controllableThread(const controllableThread &) = delete;
    controllableThread &operator=(const controllableThread &) = delete;

    /// Commands; any thread may send them. The thread acts on the latest one
    /// at its next check.
    void pause();
    void resume();
    void stop();

protected:
    virtual void threadFunction() = 0;

    /// Called by the thread itself: true when it must end. Blocks while paused.
    bool mustStop();
    /// Called by the thread itself: waits up to `duration`, returning early
    /// on a command; true when it must end.
    bool sleepUnlessStopped(std::chrono::milliseconds duration);

    threadController &controller() { return m_controller; }

private:
    friend class threadController;
    enum state_t { kPause = 0, kRun = 1, kStop = 2 };

    void launch();
    void join();
    void send(state_t state);
    bool handleCommand();

    threadController &m_controller;
    std::mutex m_commandLock;
    std::counting_semaphore<> m_commandSignal { 0 };
    state_t m_state = kRun;
    bool m_stopped = false;
    std::thread m_thread;
};

} // namespace dirmonitor
