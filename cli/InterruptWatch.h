#pragma once

#include <stop_token>
#include <thread>

namespace cli {

/// While it lives, SIGINT, SIGTERM and SIGHUP no longer end the process:
/// they request a stop of `token()` instead, so that the work can end at its
/// next interruption point and clean up after itself. Create it on the main
/// thread before any other thread starts; its watcher thread is joined on
/// destruction, which restores the signals.
class InterruptWatch {
public:
    InterruptWatch();
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch &) = delete;
    InterruptWatch &operator=(const InterruptWatch &) = delete;

    std::stop_token token() const { return m_stop.get_token(); }

private:
    std::stop_source m_stop;
    std::jthread m_watcher;
};

} // namespace cli
