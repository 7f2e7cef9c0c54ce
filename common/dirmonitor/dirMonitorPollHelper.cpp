/*
 * Runs one polling thread for one folder or file and posts what it finds to the shared queue. The
 * constructor takes the folder's first listing, or for a folder found later compares against an
 * empty listing so that everything inside is posted as added. `threadFunction` then loops about
 * once a second: it compares listings when the time moved (or on every cycle where the time does
 * not follow changes), launches a poller for each folder that appears, and checks new files for
 * writes. A watched file posts `sizeChanged` and then `changed` instead, and any event the queue
 * refuses ends the thread.
 */
#include "dirMonitorPollHelper.h"

#include "threadController.h"

#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace dirmonitor {

namespace {

// `symlink_status` does not follow links, so a link to a folder gets no poller of its own.
bool isRealFolder(const fs::path &path)
{
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(path, ec));
}

} // namespace

dirMonitorPollHelper::dirMonitorPollHelper(
    threadController &controller, monitorEventQueue &queue, fs::path path, bool initial)
    : controllableThread(controller)
    , m_queue(queue)
    , m_path(std::move(path))
{
    std::error_code ec;
    m_isFolder = fs::is_directory(m_path, ec);
    m_lastTime = readTime();
    // The probe runs only for a folder, so a watched file posts events only when its time moves.
    m_forceCompare = m_isFolder && !timeFollowsChanges();
    if (!m_isFolder)
        return;
    if (initial) {
        list(true);
        // The listing filled `m_current`; the swap makes it the known set and leaves `m_current`
        // empty.
        m_known.swap(m_current);
    } else {
        // `m_known` is still empty here, so every entry counts as added.
        compare();
    }
}

std::optional<fs::file_time_type> dirMonitorPollHelper::readTime() const
{
    std::error_code ec;
    const auto time = fs::last_write_time(m_path, ec);
    if (ec)
        return std::nullopt;
    return time;
}

// Some file systems (network shares among them) leave a folder's time alone
// when entries come and go; such folders are compared on every cycle.
bool dirMonitorPollHelper::timeFollowsChanges()
{
    // Without a readable time there is nothing to compare against, so the folder is compared on
    // every cycle.
    if (!m_lastTime)
        return false;
    std::string probe = (m_path / ".tessmar-probe-XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    // A probe that cannot be created (a read-only folder, for instance) also forces a comparison
    // on every cycle.
    if (fd < 0)
        return false;
    ::close(fd);
    const auto after = readTime();
    ::unlink(probe.c_str());
    return after && after != m_lastTime;
}

void dirMonitorPollHelper::list(bool initial)
{
    m_current.clear();
    // readdir() gives each entry's inode without a stat() per file.
    const std::unique_ptr<DIR, int (*)(DIR *)> folder(::opendir(m_path.c_str()), ::closedir);
    if (!folder)
        return;
    while (const dirent *entry = ::readdir(folder.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const fs::path path = m_path / name;
        m_current.emplace(path.string(), entry->d_ino);
        // Only the first listing launches subfolder pollers; folders that appear later are
        // launched by `compare`.
        if (initial && isRealFolder(path))
            controller().launch(std::make_unique<dirMonitorPollHelper>(controller(), m_queue, path, true));
    }
}

std::optional<dirMonitorPollHelper::fileState> dirMonitorPollHelper::readFileState(const std::string &path)
{
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec)
        return std::nullopt;
    const auto time = fs::last_write_time(path, ec);
    if (ec)
        return std::nullopt;
    return fileState { size, time, 0 };
}

bool dirMonitorPollHelper::reportWrites()
{
    for (auto it = m_newFiles.begin(); it != m_newFiles.end();) {
        const auto now = readFileState(it->first);
        // A file that is gone is reported removed by the comparison.
        if (!now) {
            it = m_newFiles.erase(it);
            continue;
        }
        fileState &known = it->second;
        if (now->size != known.size || now->time != known.time) {
            // The new state carries `quietCycles` 0, so the count is of unchanged cycles in a row:
            // 60 such cycles (about a minute at 1000 ms) drop the file.
            known = *now;
            if (!m_queue.post({ monitorEvent::written, it->first }))
                return false;
        } else if (++known.quietCycles >= kQuietCycles) {
            it = m_newFiles.erase(it);
            continue;
        }
        ++it;
    }
    return true;
}

bool dirMonitorPollHelper::compare()
{
    list(false);
    std::vector<std::string> added;
    std::vector<std::string> removed;
    for (const auto &[path, inode] : m_current) {
        // Another file under a known name was renamed over the old one.
        const auto known = m_known.find(path);
        if (known == m_known.end() || known->second != inode)
            added.push_back(path);
    }
    for (const auto &[path, inode] : m_known) {
        if (!m_current.contains(path))
            removed.push_back(path);
    }
    // After the swap `m_known` holds the new listing and the old one is discarded.
    m_known.swap(m_current);
    m_current.clear();

    for (auto &path : added) {
        const bool folder = isRealFolder(path);
        // Taken before the file is reported, so a write after a reader's first look is seen.
        const auto state = folder ? std::nullopt : readFileState(path);
        if (!m_queue.post({ monitorEvent::added, path }))
            return false;
        if (folder)
            controller().launch(std::make_unique<dirMonitorPollHelper>(controller(), m_queue, path, false));
        else if (state)
            m_newFiles.insert_or_assign(path, *state);
    }
    for (auto &path : removed) {
        // A removed file is no longer checked for writes; if its name comes back, it is posted as
        // added again.
        m_newFiles.erase(path);
        if (!m_queue.post({ monitorEvent::removed, std::move(path) }))
            return false;
    }
    return true;
}

void dirMonitorPollHelper::threadFunction()
{
    // A path that was neither a folder nor readable at construction is never reported on.
    if (!m_isFolder && !m_lastTime)
        return;
    while (!mustStop()) {
        const auto time = readTime();
        std::error_code ec;
        // A folder whose time cannot be read keeps polling; a path that is gone ends the thread.
        if (!time && !fs::is_directory(m_path, ec))
            return;
        if (m_forceCompare || time != m_lastTime) {
            if (m_isFolder) {
                if (!compare())
                    return;
            } else {
                // A watched file reports its size first, as the notification monitor does.
                if (!m_queue.post({ monitorEvent::sizeChanged, m_path.string() })
                    || !m_queue.post({ monitorEvent::changed, m_path.string() }))
                    return;
                // The time is taken as seen only after both events were queued.
                m_lastTime = time;
            }
        }
        if (m_isFolder && !reportWrites())
            return;
        if (sleepUnlessStopped(kInterval))
            return;
    }
}

} // namespace dirmonitor
