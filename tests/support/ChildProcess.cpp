/*
 * Test helpers that run work in forked children. runInChild forks, runs a callable in the child
 * and turns its result, or any exception, into the exit status that waitForExit collects.
 * LockHolder forks a child that takes an fcntl whole-file lock, reports the outcome over a pipe,
 * then blocks until the parent sends a byte on a socket pair. Its constructor returns only after
 * that report, and release() sends the byte and closes the socket before it reaps the child.
 * openDescriptorCount counts the entries of /proc/self/fd.
 */
#include "ChildProcess.h"

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lftest {

namespace {

int waitForExit(pid_t pid)
{
    int status = 0;
    // waitpid is retried when a signal interrupts it; any other failure gives -1.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // An exit code is returned only for a normal exit, so death by a signal reads as -1, the same
    // as a failed wait.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int runInChild(const std::function<int()> &body)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        int code = 100;
        // An exception in body becomes exit code 101; _exit skips atexit handlers and stdio
        // flushing, so the child never runs the test framework's teardown.
        try {
            code = body();
        } catch (...) {
            code = 101;
        }
        ::_exit(code);
    }
    return waitForExit(pid);
}

LockHolder::LockHolder(const std::filesystem::path &path, bool exclusive, Kind kind)
{
    int ready[2];
    int releasePipe[2];
    if (::pipe2(ready, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    // A socket pair rather than a pipe lets release() use send with MSG_NOSIGNAL, so a child that
    // is already gone cannot raise SIGPIPE in the test.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, releasePipe) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        throw std::runtime_error("pipe failed");
    }
    // If fork fails, m_pid is -1, so locked stays false below, release() closes the socket and the
    // constructor throws.
    m_pid = ::fork();
    if (m_pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::close(ready[0]);
        ::close(releasePipe[1]);
        char result = 'E';
        // A write lock needs a descriptor open for writing and a read lock one open for reading.
        const int fd = ::open(path.c_str(), (exclusive ? O_RDWR : O_RDONLY) | O_CLOEXEC);
        // Zero-filled, so l_start and l_len are 0, which covers the whole file, and l_pid is 0,
        // which open-file-description locks require.
        struct flock lock { };
        lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
        lock.l_whence = SEEK_SET;
        // Both commands block until the lock is granted, so the constructor also blocks while
        // another holder's lock conflicts.
        const int command = kind == Kind::OpenFileDescription ? F_OFD_SETLKW : F_SETLKW;
        if (fd >= 0 && ::fcntl(fd, command, &lock) == 0)
            result = 'L';
        if (::write(ready[1], &result, 1) != 1)
            ::_exit(2);
        char ignored;
        // The wait ends on the release byte or on end of file; only EINTR restarts the read.
        while (::read(releasePipe[0], &ignored, 1) < 0 && errno == EINTR) { }
        ::_exit(result == 'L' ? 0 : 1);
    }
    ::close(ready[1]);
    ::close(releasePipe[0]);
    m_release = releasePipe[1];
    char result = 0;
    // The parent blocks here until the child reports; only an 'L' counts as locked.
    const bool locked = m_pid > 0 && ::read(ready[0], &result, 1) == 1 && result == 'L';
    ::close(ready[0]);
    if (!locked) {
        // This reaps the child, which exits 1 after reporting 'E'.
        release();
        throw std::runtime_error("the second process could not lock " + path.string());
    }
}

LockHolder::~LockHolder()
{
    release();
}

void LockHolder::release()
{
    if (m_release >= 0) {
        // A byte, not just the end of the pipe: other children may hold copies
        // of its writing end.
        const char go = 'R';
        if (::send(m_release, &go, 1, MSG_NOSIGNAL) != 1) {
            // the child is gone already
        }
        ::close(m_release);
        m_release = -1;
    }
    if (m_pid > 0) {
        waitForExit(m_pid);
        m_pid = -1;
    }
}

int openDescriptorCount()
{
    int count = 0;
    // opendir itself holds a descriptor while listing, and the count subtracts it at the end.
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return -1;
    while (const dirent *entry = ::readdir(dir)) {
        // This skips the "." and ".." entries.
        if (entry->d_name[0] != '.')
            ++count;
    }
    ::closedir(dir);
    return count - 1; // the directory's own descriptor
}

} // namespace lftest
