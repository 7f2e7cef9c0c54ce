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

private:
    void serve(std::stop_token stop);
    /// Takes items until none are left.
    void take();

    std::mutex m_lock;
    std::condition_variable_any m_wake;
    std::condition_variable m_idle;
    const Work *m_work = nullptr;
    std::size_t m_count = 0;
    std::size_t m_next = 0;
    std::uint64_t m_generation = 0;
    unsigned m_busy = 0;
    std::vector<std::jthread> m_helpers;
};
