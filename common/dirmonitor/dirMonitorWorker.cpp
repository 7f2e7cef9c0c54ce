/*
 * Ties a monitor to three path callbacks. On the walk's thread, `startForWalk` gets the monitor
 * and tries to start it for the walk, and `watchFolder` turns the walk's folder paths into
 * relative ones for it. `run` starts the monitor on its own if the walk start failed, then waits
 * for changes in a loop. The visitor overrides turn relative names into full paths.
 */
#include "dirMonitorWorker.h"

#include "interruption.h"

#include <filesystem>
#include <utility>

namespace dirmonitor {

dirMonitorWorker::dirMonitorWorker(std::string folder, callback added, callback removed, callback written,
    std::shared_ptr<monitorFactory> factory)
    : m_folder(std::move(folder))
    , m_added(std::move(added))
    , m_removed(std::move(removed))
    , m_written(std::move(written))
    , m_factory(std::move(factory))
{
}

bool dirMonitorWorker::startForWalk()
{
    m_monitor = (*m_factory)(m_folder);
    // False when the factory gives no monitor or the monitor refuses a walk start.
    m_startedForWalk = m_monitor && m_monitor->startForWalk(m_folder, this);
    return m_startedForWalk;
}

void dirMonitorWorker::watchFolder(const std::string &folder)
{
    if (!m_startedForWalk || folder.compare(0, m_folder.size(), m_folder) != 0)
        return;
    std::size_t skip = m_folder.size();
    // Separators after the prefix are skipped: with "/a/b", "/a/b//c" becomes "c" and "/a/b"
    // itself becomes "", the root.
    while (skip < folder.size() && folder[skip] == '/')
        ++skip;
    // Below the folder only where a separator follows it ("/a/bc" is not below "/a/b").
    if (skip == m_folder.size() && skip < folder.size() && !m_folder.ends_with('/'))
        return;
    m_monitor->watchFolder(folder.substr(skip));
}

void dirMonitorWorker::run()
{
    if (!m_startedForWalk) {
        // One that could not start for a walk lists the folder on its own.
        if (!m_monitor)
            m_monitor = (*m_factory)(m_folder);
        if (!m_monitor || !m_monitor->start(m_folder, this))
            return;
    }
    for (;;) {
        actor::interruption_point();
        m_monitor->process(kProcessTimeoutMs);
    }
}

void dirMonitorWorker::fileAdded(const std::string &name)
{
    report(m_added, name);
}

void dirMonitorWorker::fileRemoved(const std::string &name)
{
    report(m_removed, name);
}

void dirMonitorWorker::fileWritten(const std::string &name)
{
    report(m_written, name);
}

void dirMonitorWorker::report(const callback &to, const std::string &name) const
{
    if (to)
        to(fullPath(name));
}

std::string dirMonitorWorker::fullPath(const std::string &name) const
{
    return (std::filesystem::path(m_folder) / name).string();
}

} // namespace dirmonitor
