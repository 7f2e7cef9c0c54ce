/*
 * Keeps interruption state per thread: each actor thread stores its stop token and a disable count
 * in thread-local variables, and the checks and waits read them. A thread that never sets a token
 * holds an empty one, which never reports a stop request.
 */
#include "interruption.h"

#include <mutex>

namespace actor {

namespace {
thread_local std::stop_token t_token;
thread_local int t_disabled = 0;
} // namespace

void detail::setInterruptionToken(std::stop_token token) noexcept
{
    t_token = std::move(token);
}

void interruption_point()
{
    if (t_disabled == 0 && t_token.stop_requested())
        throw thread_interrupted();
}

bool interruption_requested() noexcept
{
    return t_token.stop_requested();
}

std::stop_token interruption_token() noexcept
{
    // An empty token can never be stopped, so a wait given it while interruption is disabled runs
    // to its normal end.
    return t_disabled == 0 ? t_token : std::stop_token();
}

disable_interruption::disable_interruption() noexcept
{
    ++t_disabled;
}

disable_interruption::~disable_interruption()
{
    --t_disabled;
}

void interruptible_sleep_for(std::chrono::steady_clock::duration duration)
{
    interruption_point();
    std::mutex mutex;
    std::condition_variable_any cond;
    std::unique_lock lock(mutex);
    const auto until = std::chrono::steady_clock::now() + duration;
    // Nothing notifies this condition but the stop request.
    cond.wait_until(lock, interruption_token(), until, [] { return false; });
    interruption_point();
}

} // namespace actor
