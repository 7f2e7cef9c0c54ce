/*
 * Turns SIGINT, SIGTERM and SIGHUP into a stop request. The constructor blocks them and starts a
 * thread that takes them with sigtimedwait and requests a stop of m_stop; the destructor ends that
 * thread before it unblocks them.
 */
#include "InterruptWatch.h"

#include <csignal>
#include <ctime>
#include <pthread.h>

namespace cli {

namespace {

sigset_t watchedSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

InterruptWatch::InterruptWatch()
{
    const sigset_t set = watchedSignals();
    // Blocked here, the signals stay pending until the watcher takes them.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    m_watcher = std::jthread([this, set](std::stop_token stop) {
        // The 100 ms timeout lets the loop see the destructor's stop request within about a tenth
        // of a second.
        const timespec tick {0, 100'000'000};
        while (!stop.stop_requested()) {
            if (sigtimedwait(&set, nullptr, &tick) > 0)
                m_stop.request_stop();
        }
    });
}

InterruptWatch::~InterruptWatch()
{
    m_watcher.request_stop();
    m_watcher.join();
    const sigset_t set = watchedSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

} // namespace cli
