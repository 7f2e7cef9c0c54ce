#pragma once

#include <filesystem>
#include <functional>
#include <sys/types.h>

namespace lftest {

/// Runs `body` in a forked child and returns its result as the child's exit
/// code (-1 when it did not exit normally). The child never returns into the
/// test framework.
int runInChild(const std::function<int()> &body);

/// A second process that holds a whole-file lock on a file until released.
class LockHolder {
public:
    enum class Kind { OpenFileDescription, ProcessAssociated };

    /// Returns once the child holds the lock.
    LockHolder(const std::filesystem::path &path, bool exclusive, Kind kind = Kind::OpenFileDescription);
    ~LockHolder();
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;

    /// Lets the child drop the lock and exit; waits for it.
    void release();

private:
    pid_t m_pid = -1;
    int m_release = -1;
};

/// The number of descriptors this process has open.
int openDescriptorCount();

} // namespace lftest
