/*
 * Test helpers that start programs through posix_spawn, without a shell. runProcess connects three
 * close-on-exec pipes to the child's standard streams through dup2 file actions. It then polls,
 * writing input as fast as the pipe accepts it and reading both outputs until each reaches end of
 * file, and only then reaps the child. SpawnedProcess starts a program with all three streams on
 * /dev/null and keeps its pid until wait() reaps it. If the program is still unreaped when the
 * object is destroyed, the destructor kills and reaps it.
 */
#include "RunProcess.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

// Passing environ lets every spawned program inherit the test's environment.
extern char **environ;

namespace testsupport {

namespace {

// Owns both ends of a pipe; closeEnd sets an end to -1, so closing twice, including in the
// destructor, does nothing more.
struct Pipe {
    int fd[2] = {-1, -1};
    Pipe()
    {
        // dup2 clears close-on-exec on the copies, so the child keeps descriptors 0 to 2 but not
        // the original pipe ends.
        if (::pipe2(fd, O_CLOEXEC) != 0)
            throw std::system_error(errno, std::generic_category(), "pipe2");
    }
    ~Pipe()
    {
        closeEnd(0);
        closeEnd(1);
    }
    void closeEnd(int i)
    {
        if (fd[i] >= 0)
            ::close(fd[i]);
        fd[i] = -1;
    }
};

} // namespace

ProcessResult runProcess(const std::vector<std::string> &argv, const std::string &input)
{
    Pipe in, out, err;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.fd[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err.fd[1], 2);

    std::vector<char *> args;
    for (const auto &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);

    pid_t pid = 0;
    // argv.at(0) throws for an empty argv; posix_spawn does no PATH search, so argv[0] must be a
    // path.
    int rc = ::posix_spawn(&pid, argv.at(0).c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number instead of setting errno.
    if (rc != 0)
        throw std::system_error(rc, std::generic_category(), "posix_spawn " + argv[0]);
    // The parent drops the child's ends so that reading stdout and stderr reaches end of file once
    // the child closes them; without this the loop would never end.
    in.closeEnd(0);
    out.closeEnd(1);
    err.closeEnd(1);

    // A broken stdin pipe must not kill the test.
    ::signal(SIGPIPE, SIG_IGN);
    std::size_t written = 0;
    // With no input, stdin is closed at once and the child reads end of file.
    if (input.empty())
        in.closeEnd(1);

    ProcessResult result;
    char buffer[65536];
    // The loop ends when both outputs are closed; stdin can still be open if the child stopped
    // reading.
    while (out.fd[0] >= 0 || err.fd[0] >= 0) {
        pollfd fds[3];
        int n = 0;
        for (int fd : {out.fd[0], err.fd[0]})
            if (fd >= 0)
                fds[n++] = {fd, POLLIN, 0};
        if (in.fd[1] >= 0)
            fds[n++] = {in.fd[1], POLLOUT, 0};
        // A timeout of -1 makes poll wait with no limit.
        if (::poll(fds, n, -1) < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "poll");
        }
        for (int i = 0; i < n; ++i) {
            if (!fds[i].revents)
                continue;
            if (fds[i].fd == in.fd[1]) {
                // The pipe can take part of the remainder; a failed write, for example EPIPE now
                // that SIGPIPE is ignored, closes stdin and drops the rest of the input.
                ssize_t w = ::write(in.fd[1], input.data() + written, input.size() - written);
                if (w > 0)
                    written += static_cast<std::size_t>(w);
                if (w < 0 || written == input.size())
                    in.closeEnd(1);
                continue;
            }
            // A hang-up also sets revents, and the read then returns 0.
            ssize_t r = ::read(fds[i].fd, buffer, sizeof buffer);
            std::string &target = fds[i].fd == out.fd[0] ? result.out : result.err;
            if (r > 0) {
                target.append(buffer, static_cast<std::size_t>(r));
            } else if (r == 0 || errno != EINTR) {
                if (fds[i].fd == out.fd[0])
                    out.closeEnd(0);
                else
                    err.closeEnd(0);
            }
        }
    }
    // Closes stdin in case the child exited before it had read all the input.
    in.closeEnd(1);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal reports -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

SpawnedProcess::SpawnedProcess(const std::vector<std::string> &argv)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    std::vector<char *> args;
    for (const auto &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    const int rc = ::posix_spawn(&m_pid, argv.at(0).c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        throw std::system_error(rc, std::generic_category(), "posix_spawn " + argv[0]);
}

SpawnedProcess::~SpawnedProcess()
{
    // wait() sets m_pid to -1, so an already reaped child is neither killed nor waited for again.
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    // Reaping after SIGKILL keeps the killed child from staying a zombie.
    wait();
}

void SpawnedProcess::signal(int number)
{
    // After wait(), m_pid is -1 and nothing is signalled, so a reused pid is never hit.
    if (m_pid > 0)
        ::kill(m_pid, number);
}

int SpawnedProcess::wait()
{
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace testsupport
