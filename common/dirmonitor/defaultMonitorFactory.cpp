/*
 * Chooses between an inotify monitor and a polling monitor for a path. It checks that the path
 * exists, takes the folder to watch (the path itself or a file's parent), reads that folder's
 * file-system type with statfs, and tries a test inotify watch on it.
 */
#include "defaultMonitorFactory.h"

#include "dirMonitorInotify.h"
#include "dirMonitorPoll.h"

#include <filesystem>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace dirmonitor {

namespace {

// Compared with the f_type that statfs reports.
constexpr std::uint32_t kPolledTypes[] = {
    0x6969, // NFS
    0x517B, // SMB
    0xFF534D42, // CIFS
    0xFE534D42, // SMB2
    0x65735546, // FUSE (sshfs, rclone, gvfs, ...)
    0x01021997, // 9P (virtual machine shares)
    0x00C36400, // Ceph
    0x5346414F, // AFS
};

bool inotifyCanWatch(const std::string &folder)
{
    // A throwaway instance: the watch is only a probe, and closing the descriptor also drops the
    // watch.
    const int fd = ::inotify_init1(IN_CLOEXEC);
    if (fd < 0)
        return false;
    // A refused watch, for example from missing permission or an exhausted per-user watch limit,
    // sends the path to polling.
    const int wd = ::inotify_add_watch(fd, folder.c_str(), IN_CREATE | IN_DELETE | IN_ONLYDIR);
    ::close(fd);
    return wd >= 0;
}

} // namespace

bool isPolledFileSystemType(std::uint32_t type)
{
    for (std::uint32_t polled : kPolledTypes) {
        if (type == polled)
            return true;
    }
    return false;
}

bool liesOnPolledFileSystem(const std::string &path)
{
    struct statfs info { };
    // A failed statfs counts as not polled, and the inotify probe then decides.
    if (::statfs(path.c_str(), &info) != 0)
        return false;
    return isPolledFileSystemType(static_cast<std::uint32_t>(info.f_type));
}

std::unique_ptr<dirMonitor> defaultMonitorFactory::operator()(const std::string &path)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // A missing or unreadable path can only be polled, since inotify needs an existing folder to
    // watch.
    if (ec || !fs::exists(status))
        return std::make_unique<dirMonitorPoll>();
    std::string folder = path;
    if (!fs::is_directory(status)) {
        const fs::path parent = fs::path(path).parent_path();
        // A file is watched through its folder; a bare name such as "a.wav" has no parent, so the
        // current folder is used.
        folder = parent.empty() ? "." : parent.string();
    }
    if (liesOnPolledFileSystem(folder) || !inotifyCanWatch(folder))
        return std::make_unique<dirMonitorPoll>();
    return std::make_unique<dirMonitorInotify>();
}

} // namespace dirmonitor
