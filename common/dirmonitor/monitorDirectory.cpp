#include "monitorDirectory.h"

#include "dirMonitorWorker.h"
#include "launchWorker.h"

#include <utility>

namespace dirmonitor {

std::shared_ptr<void> monitorDirectory(const std::string &root,
    std::function<void(const std::string &)> added, std::function<void(const std::string &)> removed,
    std::function<void(const std::string &)> written, std::shared_ptr<monitorFactory> factory)
{
    if (!factory)
        factory = std::make_shared<defaultMonitorFactory>();
    auto worker = std::make_shared<dirMonitorWorker>(
        root, std::move(added), std::move(removed), std::move(written), std::move(factory));
    return actor::launchWorker("Directory monitor for " + root, [worker] { worker->run(); });
}

} // namespace dirmonitor
