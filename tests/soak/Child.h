#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>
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
    /// `traced`: the child asks to be traced before it runs the program (see
    /// runStepByStep).
    explicit Child(const std::vector<std::string> &argv, bool traced = false);
    ~Child();
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    void signal(int number);
    /// Waits until `deadline`: the ending, or nothing when it still runs then
    /// (it is left running).
    std::optional<Ending> waitUntil(clock::time_point deadline);

    pid_t pid() const noexcept { return m_pid; }
    /// The ending from a wait status the caller reaped itself.
    Ending reaped(int status);

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
};

/// Runs a program to its end within `limit`; a program still running then is
/// killed and reported as hung (nothing returned).
std::optional<Ending> runWithin(const std::vector<std::string> &argv, std::chrono::milliseconds limit);

/// Runs a program under ptrace, counting the system calls by which it
/// changes files (writes, truncations, syncs, renames, removals): `steps` is
/// their number. With `killAt` the program is killed with SIGKILL as it
/// enters that step (counted from 0), before the call runs: a deterministic
/// crash point. Nothing in `ending` when it outlived `limit` (killed then;
/// the limit is looked at whenever the program stops at a system call).
struct steppedRun {
    long steps = 0;
    std::optional<Ending> ending;
};
/// Thrown by runStepByStep where processes may not be traced.
class notTraceable : public std::runtime_error {
public:
    notTraceable()
        : std::runtime_error("this system does not let the test trace its child processes")
    {
    }
};
steppedRun runStepByStep(
    const std::vector<std::string> &argv, std::optional<long> killAt, std::chrono::milliseconds limit);

/// The command line for messages, long arguments shortened.
std::string describe(const std::vector<std::string> &argv);

/// An integer setting from the environment, or `fallback`.
long long envNumber(const char *name, long long fallback);

} // namespace soak
