#include "dirMonitorInotify.h"

#include "interruption.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <deque>
#include <poll.h>
#include <stop_token>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace dirmonitor {

namespace {

// Writes are watched for live recordings: a logger creates the file before it writes the header.
constexpr std::uint32_t kFolderMask
    = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE | IN_ONLYDIR;
// Both halves of a rename are queued by one system call, but a read can fall between them.
constexpr int kMoveGraceMs = 10;

std::string join(const std::string &relative, const std::string &name)
{
    return relative.empty() ? name : relative + '/' + name;
}

bool isUnder(const std::string &path, const std::string &folder)
{
    return path == folder
        || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0
            && path[folder.size()] == '/');
}

// Symbolic links to folders are not followed, so a link loop cannot make the
// tree endless. The listing's own entry type answers without a system call.
bool isRealFolder(const fs::directory_entry &entry)
{
    std::error_code ec;
    return !entry.is_symlink(ec) && !ec && entry.is_directory(ec) && !ec;
}

} // namespace

dirMonitorInotify::~dirMonitorInotify()
{
    close();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void dirMonitorInotify::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    {
        std::lock_guard lock(m_watchLock);
        m_watches.clear();
    }
    m_pendingMove.reset();
    m_reportedByListing.clear();
}

bool dirMonitorInotify::open(dirUpdateVisitor *visitor)
{
    close();
    m_visitor = visitor;
    m_lastSize = -1;
    m_singleFile = false;
    m_fileName.clear();
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    return m_fd >= 0;
}

bool dirMonitorInotify::start(const std::string &path, dirUpdateVisitor *visitor, std::int64_t *size)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status) || !open(visitor))
        return false;

    if (fs::is_directory(status)) {
        m_folder = path;
        watchTree({}, false);
        bool watching = false;
        {
            std::lock_guard lock(m_watchLock);
            watching = !m_watches.empty();
        }
        if (!watching) {
            close();
            return false;
        }
    } else {
        const fs::path file(path);
        m_singleFile = true;
        m_fileName = file.filename().string();
        m_folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
        if (::inotify_add_watch(m_fd, m_folder.c_str(), IN_MODIFY | IN_ONLYDIR) < 0) {
            close();
            return false;
        }
        const auto bytes = fs::file_size(file, ec);
        m_lastSize = ec ? -1 : static_cast<std::int64_t>(bytes);
    }
    if (size)
        *size = m_lastSize;
    return true;
}

bool dirMonitorInotify::startForWalk(const std::string &path, dirUpdateVisitor *visitor)
{
    std::error_code ec;
    if (!fs::is_directory(path, ec) || !open(visitor))
        return false;
    m_folder = path;
    return true;
}

void dirMonitorInotify::watchFolder(const std::string &relative)
{
    if (m_fd >= 0 && !m_singleFile)
        addWatch(relative);
}

void dirMonitorInotify::process(int timeoutMs)
{
    // An interruption request of the driving thread ends the wait at once,
    // so stopping a monitor does not wait for the timeout.
    if (m_wakeFd < 0)
        m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    const std::stop_callback wake(actor::interruption_token(), [fd = m_wakeFd] {
        if (fd >= 0)
            ::eventfd_write(fd, 1);
    });
    pollfd fds[] { { m_fd, POLLIN, 0 }, { m_wakeFd, POLLIN, 0 } };
    const int ready = m_fd < 0 ? 0 : ::poll(fds, 2, timeoutMs < 0 ? -1 : timeoutMs);
    if (fds[1].revents != 0)
        return;
    if (ready <= 0) {
        if (m_singleFile && checkFileSize())
            return;
        m_visitor->idle();
        return;
    }
    pollfd pfd { m_fd, POLLIN, 0 };
    for (;;) {
        readEvents();
        // Every creation event queued before a new folder was listed has been read by now.
        m_reportedByListing.clear();
        if (!m_pendingMove)
            break;
        if (::poll(&pfd, 1, kMoveGraceMs) <= 0) {
            flushPendingMove();
            break;
        }
    }
}

void dirMonitorInotify::readEvents()
{
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        for (std::size_t offset = 0; offset < static_cast<std::size_t>(n);) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            handleEvent(*event);
            offset += sizeof(inotify_event) + event->len;
        }
    }
}

void dirMonitorInotify::handleEvent(const inotify_event &event)
{
    if (event.mask & IN_IGNORED) {
        std::lock_guard lock(m_watchLock);
        m_watches.erase(event.wd);
        return;
    }
    if (m_singleFile) {
        handleSingleFileEvent(event);
        return;
    }
    // Events about a watched folder itself carry no name; its parent reports it.
    const std::optional<std::string> folder = event.len == 0 ? std::nullopt : watchedFolder(event.wd);
    if (!folder)
        return;
    const std::string name = join(*folder, event.name);
    const bool isFolder = event.mask & IN_ISDIR;

    // Writes from other threads may come between the halves of a rename.
    if (event.mask & (IN_MODIFY | IN_CLOSE_WRITE)) {
        if (!isFolder)
            m_visitor->fileWritten(name);
        return;
    }
    if (m_pendingMove) {
        if ((event.mask & IN_MOVED_TO) && event.cookie == m_pendingMove->cookie) {
            const pendingMove move = std::move(*m_pendingMove);
            m_pendingMove.reset();
            if (move.isFolder) {
                // What was listed under the old name now lies under the new
                // one: gone there, come here, with everything inside.
                renameTree(move.name, name);
                m_visitor->fileRemoved(move.name);
                m_visitor->fileAdded(name);
                watchTree(name, true);
                return;
            }
            // Files arrive by rename (copies, appends, a logger's finished
            // recording): the new name is news, the old one is gone.
            m_visitor->fileRemoved(move.name);
            if (!m_reportedByListing.erase(name))
                m_visitor->fileAdded(name);
            return;
        }
        flushPendingMove();
    }

    if (event.mask & IN_MOVED_FROM) {
        m_pendingMove = pendingMove { event.cookie, name, isFolder };
    } else if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
        if (m_reportedByListing.erase(name))
            return;
        m_visitor->fileAdded(name);
        if (isFolder)
            watchTree(name, true);
    } else if (event.mask & IN_DELETE) {
        m_reportedByListing.erase(name);
        m_visitor->fileRemoved(name);
    }
}

void dirMonitorInotify::handleSingleFileEvent(const inotify_event &event)
{
    if ((event.mask & IN_MODIFY) && event.len > 0 && m_fileName == event.name)
        checkFileSize();
}

void dirMonitorInotify::flushPendingMove()
{
    const pendingMove move = std::move(*m_pendingMove);
    m_pendingMove.reset();
    if (move.isFolder)
        unwatchTree(move.name);
    m_visitor->fileRemoved(move.name);
}

void dirMonitorInotify::watchTree(const std::string &relative, bool report)
{
    std::deque<std::string> folders { relative };
    while (!folders.empty()) {
        const std::string folder = std::move(folders.front());
        folders.pop_front();
        if (addWatch(folder) < 0)
            continue;
        std::error_code ec;
        for (fs::directory_iterator it(absolute(folder), fs::directory_options::skip_permission_denied, ec),
             end;
             !ec && it != end; it.increment(ec)) {
            // Only folders are watched: a file's name is built only to report it.
            const bool realFolder = isRealFolder(*it);
            if (!report && !realFolder)
                continue;
            const std::string child = join(folder, it->path().filename().string());
            if (report) {
                m_reportedByListing.insert(child);
                m_visitor->fileAdded(child);
            }
            if (realFolder)
                folders.push_back(child);
        }
    }
}

std::optional<std::string> dirMonitorInotify::watchedFolder(int wd) const
{
    std::lock_guard lock(m_watchLock);
    const auto watch = m_watches.find(wd);
    if (watch == m_watches.end())
        return std::nullopt;
    return watch->second;
}

int dirMonitorInotify::addWatch(const std::string &relative)
{
    // The root may be reached through a symbolic link; folders below it are taken as they are.
    const std::uint32_t mask = kFolderMask | (relative.empty() ? 0 : IN_DONT_FOLLOW);
    const std::string folder = absolute(relative);
    // Held across the call: the monitor's thread may read an event of the
    // new watch before this thread has noted whose it is.
    std::lock_guard lock(m_watchLock);
    const int wd = ::inotify_add_watch(m_fd, folder.c_str(), mask);
    if (wd >= 0) {
        m_watches[wd] = relative;
    } else if (!m_watchFailureLogged && errno != ENOENT && errno != ENOTDIR) {
        // Typically the per-user watch limit (fs.inotify.max_user_watches); said once per monitor.
        m_watchFailureLogged = true;
        std::fprintf(stderr, "%s:%d dirMonitorInotify::addWatch: changes below \"%s\" go unreported: %s\n",
            __FILE__, __LINE__, folder.c_str(), std::strerror(errno));
    }
    return wd;
}

void dirMonitorInotify::unwatchTree(const std::string &relative)
{
    std::lock_guard lock(m_watchLock);
    for (auto it = m_watches.begin(); it != m_watches.end();) {
        if (isUnder(it->second, relative)) {
            ::inotify_rm_watch(m_fd, it->first);
            it = m_watches.erase(it);
        } else {
            ++it;
        }
    }
}

void dirMonitorInotify::renameTree(const std::string &from, const std::string &to)
{
    std::lock_guard lock(m_watchLock);
    for (auto &[wd, path] : m_watches) {
        if (isUnder(path, from))
            path = to + path.substr(from.size());
    }
}

bool dirMonitorInotify::checkFileSize()
{
    std::error_code ec;
    const auto bytes = fs::file_size(m_folder / m_fileName, ec);
    const std::int64_t size = ec ? -1 : static_cast<std::int64_t>(bytes);
    if (size == m_lastSize)
        return false;
    m_lastSize = size;
    m_visitor->sizeChanged(size);
    m_visitor->changed();
    return true;
}

std::string dirMonitorInotify::absolute(const std::string &relative) const
{
    return relative.empty() ? m_folder.string() : (m_folder / relative).string();
}

} // namespace dirmonitor
