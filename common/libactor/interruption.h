#pragma once

#include <chrono>
#include <condition_variable>
#include <stop_token>

namespace actor {

/// Thrown at an interruption point of an actor thread whose master is being
/// destroyed. Deliberately not a std::exception, so that handlers for
/// ordinary errors let it pass and it unwinds to the thread entry.
struct thread_interrupted { };

/// Throws thread_interrupted when the calling thread is an actor thread whose
/// interruption was requested and interruption is not disabled. Call it from
/// long-running methods; a no-op on other threads.
void interruption_point();

/// Whether the calling thread's interruption was requested (also when it is
/// disabled at the moment).
bool interruption_requested() noexcept;

/// The calling thread's interruption token for interruptible waits of its
/// own (std::condition_variable_any, poll loops); an empty token on threads
/// that are not actor threads and while interruption is disabled.
std::stop_token interruption_token() noexcept;

/// While one lives, interruption points of the calling thread do nothing and
/// waits are not interrupted. Nests. Use on the thread that created it.
class disable_interruption {
public:
    disable_interruption() noexcept;
    ~disable_interruption();
    disable_interruption(const disable_interruption &) = delete;
    disable_interruption &operator=(const disable_interruption &) = delete;
};

/// Sleeps on the calling thread for `duration`; an interruption point that
/// ends the sleep at once when interruption is requested.
void interruptible_sleep_for(std::chrono::steady_clock::duration duration);

namespace detail {
/// Binds the calling thread to the interruption requests of `token`. Called
/// once by the actor thread entry.
void setInterruptionToken(std::stop_token token) noexcept;
} // namespace detail

} // namespace actor
