/*
 * Runs a program as a child process with stdout and stderr captured in anonymous memory files, and
 * reports how it ended. Child forks and execs, optionally asking to be traced. waitUntil polls
 * with backoff, and reaped turns a wait status into an Ending with the captured text; after that
 * the pid is -1. runStepByStep traces the program, counts entries into file-changing system calls,
 * and can kill it at a chosen step or after a time limit.
 */
#include "Child.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <set>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace soak {

namespace {

// Exit status used when PTRACE_TRACEME fails, kept apart from 127, which is used for a failed
// exec.
constexpr int kNotTraceable = 126;

int memoryFile(const char *name)
{
    const int fd = ::memfd_create(name, MFD_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("memfd_create failed");
    return fd;
}

std::string readAll(int fd)
{
    std::string text;
    char buf[65536];
    // pread at an explicit offset reads from the start. The child's writes through the duplicated
    // descriptors moved the shared file offset to the end.
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return text;
        text.append(buf, std::size_t(n));
        at += n;
    }
}

} // namespace

Child::Child(const std::vector<std::string> &argv, bool traced)
{
    m_out = memoryFile("out");
    m_err = memoryFile("err");
    // The child's copy of memory keeps these pointers valid until execve.
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    // The leak checker stops the program's threads with ptrace at its exit,
    // which fails in a program that is traced already: off while traced.
    std::vector<std::string> environment;
    for (char **e = environ; *e; ++e) {
        if (!traced || std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0)
            environment.emplace_back(*e);
    }
    if (traced) {
        const char *asan = std::getenv("ASAN_OPTIONS");
        // Appends detect_leaks=0 after any existing options, with a colon only when there were
        // some; for example, halt_on_error=1 becomes halt_on_error=1:detect_leaks=0.
        environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + (asan && *asan ? ":" : "")
            + "detect_leaks=0");
    }
    // args and envp are fully built before fork, so the child needs no allocation before exec.
    std::vector<char *> envp;
    for (std::string &e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    m_pid = ::fork();
    if (m_pid < 0)
        throw std::runtime_error("fork failed");
    if (m_pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        ::dup2(m_out, 1);
        ::dup2(m_err, 2);
        // Once PTRACE_TRACEME succeeds, the exec stops the child with SIGTRAP, which runStepByStep
        // waits for as its first stop.
        if (traced && ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            ::_exit(kNotTraceable);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
}

Child::~Child()
{
    // A child not yet reaped is killed and waited for, so no zombie remains. A reaped child has
    // pid -1 and is left alone.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(m_out);
    ::close(m_err);
}

void Child::signal(int number)
{
    if (m_pid > 0)
        ::kill(m_pid, number);
}

std::optional<Ending> Child::waitUntil(clock::time_point deadline)
{
    if (m_pid <= 0)
        throw std::logic_error("child already reaped");
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid)
            return reaped(status);
        if (r < 0 && errno != EINTR)
            throw std::runtime_error("waitpid failed");
        if (clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(pause);
        // The sleep doubles from 200 microseconds: 200, 400 and so on up to 12800, after which it
        // stays capped at 20000.
        pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
}

Ending Child::reaped(int status)
{
    // Setting the pid to -1 first stops the destructor and signal from acting on a pid that may be
    // reused.
    m_pid = -1;
    Ending e;
    if (WIFEXITED(status))
        e.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        e.signal = WTERMSIG(status);
    e.out = readAll(m_out);
    e.err = readAll(m_err);
    return e;
}

namespace {

bool changesFiles(unsigned long long nr)
{
    // Counted calls are writes, truncation, syncs, renames, unlinks and in-kernel copies. The
    // older variants are included only where the platform defines them.
    static const std::set<unsigned long long> calls {
        SYS_write, SYS_pwrite64, SYS_writev, SYS_pwritev, SYS_ftruncate, SYS_truncate, SYS_fsync, SYS_fdatasync,
        SYS_renameat, SYS_renameat2, SYS_unlinkat, SYS_copy_file_range, SYS_sendfile,
#ifdef SYS_rename
        SYS_rename,
#endif
#ifdef SYS_unlink
        SYS_unlink,
#endif
#ifdef SYS_pwritev2
        SYS_pwritev2,
#endif
    };
    return calls.count(nr) != 0;
}

} // namespace

steppedRun runStepByStep(const std::vector<std::string> &argv, std::optional<long> killAt, std::chrono::milliseconds limit)
{
    Child child(argv, true);
    const pid_t pid = child.pid();
    const auto deadline = clock::now() + limit;
    steppedRun run;
    int status = 0;
    // The first stop comes at the exec.
    if (::waitpid(pid, &status, __WALL) != pid || !WIFSTOPPED(status)) {
        child.reaped(status);
        throw notTraceable();
    }
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
        PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACECLONE | PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK);
    ::ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr);
    bool killed = false;
    bool hung = false;
    for (;;) {
        if (!killed && clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            killed = hung = true;
        }
        // -1 with __WALL collects stops from every traced thread and descendant, not just the main
        // pid.
        const pid_t tid = ::waitpid(-1, &status, __WALL);
        if (tid < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("waitpid failed while tracing");
        }
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            // Exits of other threads or processes are skipped; the run ends when the main process
            // is reaped. A run killed at the deadline returns with no ending.
            if (tid != pid)
                continue;
            Ending e = child.reaped(status);
            if (!hung)
                run.ending = std::move(e);
            return run;
        }
        int deliver = 0;
        const int sig = WSTOPSIG(status);
        if (sig == (SIGTRAP | 0x80)) {
            __ptrace_syscall_info info {};
            // Only syscall entries are counted, so each call counts once, though it stops on both
            // entry and exit.
            if (::ptrace(PTRACE_GET_SYSCALL_INFO, tid, sizeof info, &info) > 0 && info.op == PTRACE_SYSCALL_INFO_ENTRY
                && changesFiles(info.entry.nr)) {
                // The kill happens when the count of earlier file-changing calls equals killAt;
                // for example, killAt 0 kills at the first such call.
                if (killAt && run.steps == *killAt && !killed) {
                    ::kill(pid, SIGKILL);
                    killed = true;
                }
                ++run.steps;
            }
        } else if (sig != SIGTRAP && sig != SIGSTOP) {
            deliver = sig; // a signal of the program's own
        }
        ::ptrace(PTRACE_SYSCALL, tid, nullptr, reinterpret_cast<void *>(static_cast<long>(deliver)));
    }
}

std::optional<Ending> runWithin(const std::vector<std::string> &argv, std::chrono::milliseconds limit)
{
    Child child(argv);
    return child.waitUntil(clock::now() + limit);
}

std::string describe(const std::vector<std::string> &argv)
{
    std::string text;
    for (const std::string &a : argv) {
        if (!text.empty())
            text += ' ';
        // An argument over 60 characters is shown only by its length, for example <200
        // characters>.
        text += a.size() > 60 ? "<" + std::to_string(a.size()) + " characters>" : a;
    }
    return text;
}

long long envNumber(const char *name, long long fallback)
{
    const char *text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    char *end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    // Accepts only a whole decimal number above zero. Trailing text, zero, a negative value or an
    // empty variable gives the fallback.
    return *end == 0 && value > 0 ? value : fallback;
}

} // namespace soak
