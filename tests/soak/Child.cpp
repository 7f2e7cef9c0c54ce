#include "Child.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace soak {

namespace {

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

Child::Child(const std::vector<std::string> &argv)
{
    m_out = memoryFile("out");
    m_err = memoryFile("err");
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    m_pid = ::fork();
    if (m_pid < 0)
        throw std::runtime_error("fork failed");
    if (m_pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        ::dup2(m_out, 1);
        ::dup2(m_err, 2);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
}

Child::~Child()
{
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
        if (r == m_pid) {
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
        if (r < 0 && errno != EINTR)
            throw std::runtime_error("waitpid failed");
        if (clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(20000));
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
    return *end == 0 && value > 0 ? value : fallback;
}

} // namespace soak
