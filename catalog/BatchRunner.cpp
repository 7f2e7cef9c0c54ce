/*
 * Spreads the indices of a batch over a fixed pool of jthreads and the calling thread, with one
 * mutex guarding all shared state. run publishes the batch (callable pointers, count, next index)
 * under the lock and bumps a generation counter. Helpers waiting in serve see the new generation,
 * pull indices through take, and count down m_busy, which lets run wait until no helper still
 * holds the caller's callables. With an in-order callback, finishInOrder marks finished slots and
 * lets one thread at a time hand results on in index order.
 */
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
    // Stop is requested on every helper before any is joined, so clear() never waits on a helper
    // still asleep in serve, where the stop-aware wait then returns false.
    for (auto &helper : m_helpers)
        helper.request_stop();
    m_wake.notify_all();
    m_helpers.clear(); // joins
}

unsigned BatchRunner::helpersForThisMachine()
{
    const unsigned cores = std::thread::hardware_concurrency();
    // For example, 8 cores give 7 helpers. A result of 0 or 1 from hardware_concurrency gives 0
    // helpers, so run does every item on the caller.
    return cores > 1 ? cores - 1 : 0;
}

void BatchRunner::run(std::size_t count, const Work &work)
{
    // The empty function tests false, so no in-order step runs.
    run(count, work, {});
}

void BatchRunner::run(std::size_t count, const Work &work, const Work &inOrder)
{
    // A lone item is not worth a helper's wake-up.
    if (m_helpers.empty() || count < 2) {
        for (std::size_t i = 0; i < count; ++i) {
            work(i);
            if (inOrder)
                inOrder(i);
        }
        return;
    }
    {
        std::lock_guard lock(m_lock);
        m_work = &work;
        m_inOrder = inOrder ? &inOrder : nullptr;
        // Flags exist only when results are handed on in order; for example, count 5 gives five
        // zero flags.
        m_finished.assign(m_inOrder ? count : 0, 0);
        m_nextInOrder = 0;
        m_handingOn = false;
        m_count = count;
        m_next = 0;
        // Counts every helper, not only those that will get an item; each helper decrements it
        // once per generation, even after finding nothing to take.
        m_busy = unsigned(m_helpers.size());
        ++m_generation;
    }
    m_wake.notify_all();
    // The caller takes items alongside the helpers; it is not counted in m_busy.
    take();
    // Every helper checks in, even one that woke after the last item was
    // taken: `work` must not be used once this returns.
    std::unique_lock lock(m_lock);
    m_idle.wait(lock, [this] { return m_busy == 0; });
    // Cleared only after m_busy reaches 0, when no helper can still read these pointers.
    m_work = nullptr;
    m_inOrder = nullptr;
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
            // The pointer is copied under the lock, and the call runs outside it so items run in
            // parallel.
            work = m_work;
        }
        (*work)(index);
        finishInOrder(index);
    }
}

void BatchRunner::finishInOrder(std::size_t index)
{
    std::unique_lock lock(m_lock);
    if (!m_inOrder)
        return;
    m_finished[index] = 1;
    // The handing thread re-reads m_finished under the lock after each callback, so it still sees
    // this flag.
    if (m_handingOn)
        return; // the thread handing on takes this item when its turn comes
    m_handingOn = true;
    // Example: items 1 and 2 are done and item 0 finishes; this thread hands on 0, 1 and 2, then
    // stops at unfinished 3, whose finishing thread will hand it on.
    while (m_nextInOrder < m_count && m_finished[m_nextInOrder]) {
        const std::size_t next = m_nextInOrder;
        const Work *inOrder = m_inOrder;
        // Unlocked during the callback so other threads can go on taking and marking items.
        lock.unlock();
        (*inOrder)(next);
        lock.lock();
        ++m_nextInOrder;
    }
    m_handingOn = false;
}

void BatchRunner::serve(std::stop_token stop)
{
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(m_lock);
            // The wait returns false only on a stop request. Waiting for a generation different
            // from `seen` keeps a helper from rerunning a batch it already served.
            if (!m_wake.wait(lock, stop, [&] { return m_generation != seen; }))
                return;
            seen = m_generation;
        }
        take();
        bool last = false;
        {
            std::lock_guard lock(m_lock);
            // run waits on the predicate itself, so this notify is not lost if run has not yet
            // started waiting.
            last = --m_busy == 0;
        }
        if (last)
            m_idle.notify_one();
    }
}
