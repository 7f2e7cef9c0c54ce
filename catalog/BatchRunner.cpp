#include "BatchRunner.h"

#include <algorithm>

BatchRunner::BatchRunner(unsigned helpers)
{
    m_helpers.reserve(helpers);
    for (unsigned i = 0; i < helpers; ++i)
        m_helpers.emplace_back([this](std::stop_token stop) { serve(stop); });
}

BatchRunner::~BatchRunner()
{
    for (auto &helper : m_helpers)
        helper.request_stop();
    m_wake.notify_all();
    m_helpers.clear(); // joins
}

unsigned BatchRunner::helpersForThisMachine()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 1 ? cores - 1 : 0;
}

void BatchRunner::run(std::size_t count, const Work &work)
{
    // A lone item is not worth a helper's wake-up.
    if (m_helpers.empty() || count < 2) {
        for (std::size_t i = 0; i < count; ++i)
            work(i);
        return;
    }
    {
        std::lock_guard lock(m_lock);
        m_work = &work;
        m_count = count;
        m_next = 0;
        m_busy = unsigned(m_helpers.size());
        ++m_generation;
    }
    m_wake.notify_all();
    take();
    // Every helper checks in, even one that woke after the last item was
    // taken: `work` must not be used once this returns.
    std::unique_lock lock(m_lock);
    m_idle.wait(lock, [this] { return m_busy == 0; });
    m_work = nullptr;
}

void BatchRunner::take()
{
    for (;;) {
        const Work *work = nullptr;
        std::size_t index = 0;
        {
            std::lock_guard lock(m_lock);
            if (m_next >= m_count)
                return;
            index = m_next++;
            work = m_work;
        }
        (*work)(index);
    }
}

void BatchRunner::serve(std::stop_token stop)
{
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(m_lock);
            if (!m_wake.wait(lock, stop, [&] { return m_generation != seen; }))
                return;
            seen = m_generation;
        }
        take();
        bool last = false;
        {
            std::lock_guard lock(m_lock);
            last = --m_busy == 0;
        }
        if (last)
            m_idle.notify_one();
    }
}
