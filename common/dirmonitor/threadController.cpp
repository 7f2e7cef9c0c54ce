/*
 * Keeps a group's threads in three containers under one lock: m_running holds those whose function
 * has not ended, m_owned owns each thread not yet joined, and m_ended lists owned threads that
 * unregister has reported as ended. launch and stopAll take threads out of m_owned under the lock
 * but join them after releasing it.
 */
#include "threadController.h"

#include "controllableThread.h"

namespace dirmonitor {

threadController::~threadController()
{
    stopAll();
}

void threadController::launch(std::unique_ptr<controllableThread> thread)
{
    // Threads that have ended are joined here, so a long-lived group does not
    // collect them; their functions have returned, so the joins are short.
    std::vector<std::unique_ptr<controllableThread>> ended;
    {
        std::lock_guard lock(m_lock);
        for (controllableThread *done : m_ended) {
            if (auto it = m_owned.find(done); it != m_owned.end()) {
                ended.push_back(std::move(it->second));
                m_owned.erase(it);
            }
        }
        m_ended.clear();
        controllableThread *raw = thread.get();
        m_running.insert(raw);
        m_owned.emplace(raw, std::move(thread));
        // Stopped before it is launched, so a thread added while stopAll runs sees the stop from
        // its start.
        if (m_stopping)
            raw->stop();
        raw->launch();
    }
    for (auto &done : ended)
        done->join();
}

void threadController::stopAll()
{
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
        for (controllableThread *thread : m_running)
            thread->stop();
    }
    // Repeats because threads still running may launch more into m_owned while a batch is joined;
    // it ends only when a swap finds m_owned empty.
    for (;;) {
        std::map<controllableThread *, std::unique_ptr<controllableThread>> owned;
        {
            std::lock_guard lock(m_lock);
            owned.swap(m_owned);
            m_ended.clear();
        }
        if (owned.empty())
            break;
        for (auto &[raw, thread] : owned)
            thread->join();
    }
}

std::size_t threadController::running()
{
    std::lock_guard lock(m_lock);
    return m_running.size();
}

void threadController::unregister(controllableThread *thread)
{
    std::lock_guard lock(m_lock);
    m_running.erase(thread);
    if (m_owned.count(thread))
        m_ended.push_back(thread);
}

} // namespace dirmonitor
