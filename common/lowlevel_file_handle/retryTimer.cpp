/*
 * The deadline is fixed once, at construction; waits first yield, then sleep ever longer.
 */
#include "retryTimer.h"

#include <thread>

namespace lowlevel_file {

retryTimer::retryTimer(const timeout_t &timeout)
{
    if (timeout)
        m_limit = std::chrono::steady_clock::now() + *timeout;
}

bool retryTimer::expired() const
{
    return m_limit && std::chrono::steady_clock::now() >= *m_limit;
}

void retryTimer::wait()
{
    if (m_fastRetriesLeft > 0) {
        --m_fastRetriesLeft;
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(m_delay);
    // Traced from the start, the sleeps are 10, 20, … 100 ms, with 10 ms added after each; after
    // the tenth sleep the delay stays at 110 ms.
    if (m_backoffStepsLeft > 0) {
        --m_backoffStepsLeft;
        m_delay += kDelayStep;
    }
}

} // namespace lowlevel_file
