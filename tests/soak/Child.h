#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace soak {

using clock = std::chrono::steady_clock;

/// How a child ended: its exit code, or the signal that ended it.
struct Ending {
    int exitCode = -1; ///< -1 when a signal ended it
    int signal = 0;
    std::string out;
    std::string err;
};

/// A program started without a shell beside the test, its output kept in
/// memory files so that it never blocks on a full pipe. Killed and reaped if
/// the test lets it go.
class Child {
public:
    explicit Child(const std::vector<std::string> &argv);
    ~Child();
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    void signal(int number);
    /// Waits until `deadline`: the ending, or nothing when it still runs then
    /// (it is left running).
    std::optional<Ending> waitUntil(clock::time_point deadline);

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
};

/// Runs a program to its end within `limit`; a program still running then is
/// killed and reported as hung (nothing returned).
std::optional<Ending> runWithin(const std::vector<std::string> &argv, std::chrono::milliseconds limit);

/// The command line for messages, long arguments shortened.
std::string describe(const std::vector<std::string> &argv);

/// An integer setting from the environment, or `fallback`.
long long envNumber(const char *name, long long fallback);

} // namespace soak
