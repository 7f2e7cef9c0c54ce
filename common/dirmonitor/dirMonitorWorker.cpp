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

void dirMonitorWorker::run()
{
    const std::unique_ptr<dirMonitor> monitor = (*m_factory)(m_folder);
    if (!monitor || !monitor->start(m_folder, this))
        return;
    for (;;) {
        actor::interruption_point();
        monitor->process(kProcessTimeoutMs);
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
