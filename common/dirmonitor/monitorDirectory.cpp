#include "monitorDirectory.h"

#include "dirMonitorWorker.h"
#include "launchWorker.h"

#include <utility>

namespace dirmonitor {

namespace {

using callback = dirMonitorWorker::callback;

std::shared_ptr<dirMonitorWorker> makeWorker(const std::string &root, callback added, callback removed,
    callback written, std::shared_ptr<monitorFactory> factory)
{
    if (!factory)
        factory = std::make_shared<defaultMonitorFactory>();
    return std::make_shared<dirMonitorWorker>(
        root, std::move(added), std::move(removed), std::move(written), std::move(factory));
}

std::shared_ptr<void> launch(const std::string &root, const std::shared_ptr<dirMonitorWorker> &worker)
{
    return actor::launchWorker("Directory monitor for " + root, [worker] { worker->run(); });
}

class walkedMonitor final : public folderWatches {
public:
    explicit walkedMonitor(std::shared_ptr<dirMonitorWorker> worker)
        : m_worker(std::move(worker))
    {
    }
    void setThread(std::shared_ptr<void> thread) { m_thread = std::move(thread); }
    void watch(const std::string &folder) override { m_worker->watchFolder(folder); }

private:
    std::shared_ptr<dirMonitorWorker> m_worker;
    /// Last, so it goes first: the thread is joined before anything else goes.
    std::shared_ptr<void> m_thread;
};

} // namespace

std::shared_ptr<void> monitorDirectory(const std::string &root, callback added, callback removed,
    callback written, std::shared_ptr<monitorFactory> factory)
{
    return launch(root, makeWorker(root, std::move(added), std::move(removed), std::move(written),
        std::move(factory)));
}

std::shared_ptr<folderWatches> monitorWalkedDirectory(const std::string &root, callback added,
    callback removed, callback written, std::shared_ptr<monitorFactory> factory)
{
    auto worker = makeWorker(root, std::move(added), std::move(removed), std::move(written), std::move(factory));
    // Started here, so the walk's first folder finds the monitor ready; a
    // monitor that lists on its own starts on its thread as usual.
    worker->startForWalk();
    auto watches = std::make_shared<walkedMonitor>(worker);
    watches->setThread(launch(root, worker));
    return watches;
}

} // namespace dirmonitor
