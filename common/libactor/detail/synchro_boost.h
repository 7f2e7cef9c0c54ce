#pragma once

// The actor mailbox's lock and wait, built on std::mutex and std::condition_variable_any: no Boost is used.

#include "bundle_base.h"

#include <condition_variable>
#include <mutex>

namespace actor {

/// Holds the mailbox mutex from construction to destruction.
class boostWaitableSynchroProof : public waitableSynchroProof {
public:
    boostWaitableSynchroProof(synchroProof &proof, std::mutex &mutex, std::condition_variable_any &cond);

    /// Interruptible: throws thread_interrupted when the actor thread is
    /// being stopped, before or during the wait.
    bool wait(std::optional<std::chrono::system_clock::time_point> until) override;

private:
    std::unique_lock<std::mutex> m_lock;
    std::condition_variable_any &m_cond;
};

/// One mutex and one condition for a whole mailbox.
class synchroBoost : public synchroBlock {
public:
    void synchronize(const std::function<void(waitableSynchroProof &)> &f) override;

private:
    std::mutex m_mutex;
    std::condition_variable_any m_cond;
};

} // namespace actor
