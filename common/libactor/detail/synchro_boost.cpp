/*
 * Implements the mailbox lock and wait. synchronize builds a proof that holds the shared mutex
 * while the callback runs. The callback may wait on the shared condition through that proof, and
 * once the lock is released every waiter is notified. Waits take the thread's interruption token,
 * so a stop request wakes them and becomes thread_interrupted.
 */
#include "synchro_boost.h"

#include "interruption.h"
#include "scope.h"

#include <utility>

namespace actor {

boostWaitableSynchroProof::boostWaitableSynchroProof(
    synchroProof &proof, std::mutex &mutex, std::condition_variable_any &cond)
    : waitableSynchroProof(proof)
    , m_lock(mutex, std::defer_lock)
    , m_cond(cond)
{
    trace::scope waiting("lock_wait");
    m_lock.lock();
}

bool boostWaitableSynchroProof::wait(std::optional<std::chrono::system_clock::time_point> until)
{
    trace::scope waiting("cond_wait");
    interruption_point();
    // Wake on the first notification (or the stop request) only; callers
    // look at their state again themselves.
    bool woken = false;
    // The predicate is false on its first check and true afterwards, so the wait returns after a
    // single wake-up (notification, spurious wake or stop request) instead of looping.
    const auto once = [&woken] { return std::exchange(woken, true); };
    if (until) {
        m_cond.wait_until(m_lock, interruption_token(), *until, once);
        interruption_point();
        // True means the thread woke before the deadline; false means the deadline had passed.
        return std::chrono::system_clock::now() < *until;
    }
    m_cond.wait(m_lock, interruption_token(), once);
    interruption_point();
    return true;
}

void synchroBoost::synchronize(const std::function<void(waitableSynchroProof &)> &f)
{
    {
        synchroProof tag;
        boostWaitableSynchroProof proof(tag, m_mutex, m_cond);
        f(proof);
    }
    // Notifies only after the proof's destructor has released the mutex, so woken waiters can take
    // it at once.
    m_cond.notify_all();
}

} // namespace actor
