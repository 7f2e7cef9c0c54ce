#pragma once

#include "controllableThread.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace dirmonitor {

/// Owns a group of `controllableThread`s and stops them all at once.
/// Thread-safe; threads of the group may launch further threads into it.
class threadController {
public:
    threadController() = default;
    ~threadController();
    threadController(const threadController &) = delete;
    threadController &operator=(const threadController &) = delete;

    /// Registers and starts the thread. Once `stopAll` has begun, the thread
    /// is told to stop at once.
    void launch(std::unique_ptr<controllableThread> thread);
    /// Sends stop to every thread and waits until all of them, and any they
    /// launched meanwhile, have ended. Not to be called from a thread of the group.
    void stopAll();
    /// The number of threads whose thread function has not ended yet.
    std::size_t running();

private:
    friend class controllableThread;
    void unregister(controllableThread *thread);

    std::mutex m_lock;
    bool m_stopping = false;
    std::set<controllableThread *> m_running;
    std::map<controllableThread *, std::unique_ptr<controllableThread>> m_owned;
    std::vector<controllableThread *> m_ended;
};

} // namespace dirmonitor
