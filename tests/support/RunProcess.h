#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

struct ProcessResult {
    int exitCode = -1; ///< -1 when the process did not exit normally
    std::string out;
    std::string err;
};

/// Runs a program (argv[0] is its path) without a shell, feeds it `input` on
/// standard input and collects both output streams.
ProcessResult runProcess(const std::vector<std::string> &argv, const std::string &input = {});

/// A program started without a shell that runs alongside the test, its
/// standard streams on /dev/null. Killed and reaped if the test never waits.
class SpawnedProcess {
public:
    explicit SpawnedProcess(const std::vector<std::string> &argv);
    ~SpawnedProcess();
    SpawnedProcess(const SpawnedProcess &) = delete;
    SpawnedProcess &operator=(const SpawnedProcess &) = delete;

    void signal(int number);
    /// Waits for the end: the exit code, or -1 when a signal ended it.
    int wait();

private:
    pid_t m_pid = -1;
};

} // namespace testsupport
