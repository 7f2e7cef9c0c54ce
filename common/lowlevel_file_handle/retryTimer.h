#pragma once

#include <chrono>
#include <optional>

namespace lowlevel_file {

/// A time-out in milliseconds; no value means waiting as long as it takes.
using timeout_t = std::optional<std::chrono::milliseconds>;

/// Paces the retries of one operation that waits for a file held by somebody
/// else: ten yields, then ten sleeps that grow by 10 ms each from the initial
/// delay, then sleeps of the last delay for ever. Used by one thread.
class retryTimer {
public:
    static constexpr int kFastRetries = 10;
    static constexpr int kBackoffSteps = 10;
    static constexpr std::chrono::milliseconds kInitialDelay { 10 };
    static constexpr std::chrono::milliseconds kDelayStep { 10 };

    explicit retryTimer(const timeout_t &timeout);

    /// True once the time limit has passed; never without a time-out.
    bool expired() const;

    /// Waits one retry step on the calling thread.
    void wait();

    /// The sleep the next slow step would take.
    std::chrono::milliseconds currentDelay() const { return m_delay; }
    int fastRetriesLeft() const { return m_fastRetriesLeft; }

private:
    std::optional<std::chrono::steady_clock::time_point> m_limit;
    int m_fastRetriesLeft = kFastRetries;
    int m_backoffStepsLeft = kBackoffSteps;
    std::chrono::milliseconds m_delay = kInitialDelay;
};

} // namespace lowlevel_file
