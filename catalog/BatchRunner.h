#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

/// Runs the items of a batch on the calling thread and on helper threads at
/// once, so that reading file headers uses every core. Items are taken in
/// index order but finish in any order: a caller that needs order writes each
/// result to the item's own slot. The helpers live as long as the runner and
/// are joined by its destructor. `run` is called by one thread at a time.
class BatchRunner {
public:
    using Work = std::function<void(std::size_t)>;

    /// `helpers` threads besides the caller's; 0 runs every item on the caller.
    explicit BatchRunner(unsigned helpers);
    ~BatchRunner();
    BatchRunner(const BatchRunner &) = delete;
    BatchRunner &operator=(const BatchRunner &) = delete;

    /// A helper for every core but the caller's.
    static unsigned helpersForThisMachine();

    /// Calls `work(i)` once for every i below `count` and returns when all
    /// calls have returned. `work` must not throw.
    void run(std::size_t count, const Work &work);
    /// As above, and calls `inOrder(i)` for every i in index order, each once
    /// `work(i)` has returned: on whichever thread finished the item the order
    /// waited for, never two at once. So results leave in order while the
    /// other threads go on working. `inOrder` must not throw.
    void run(std::size_t count, const Work &work, const Work &inOrder);

private:
    void serve(std::stop_token stop);
    /// Takes items until none are left.
    void take();
    /// After item `index` has finished: hands on every item whose turn has come,
    /// unless another thread is doing so.
    void finishInOrder(std::size_t index);

    std::mutex m_lock;
    std::condition_variable_any m_wake;
    std::condition_variable m_idle;
    const Work *m_work = nullptr;
    const Work *m_inOrder = nullptr;
    /// Finished items not yet handed on, by index (with m_inOrder only).
    std::vector<char> m_finished;
    std::size_t m_nextInOrder = 0;
    bool m_handingOn = false;
    std::size_t m_count = 0;
    std::size_t m_next = 0;
    std::uint64_t m_generation = 0;
    unsigned m_busy = 0;
    std::vector<std::jthread> m_helpers;
};
