/*
 * Wraps each default folder monitor so that one process call waits at most kStepMs; start passes
 * straight through.
 */
#include "ResponsiveMonitorFactory.h"

#include <algorithm>

namespace {

class ShortStepMonitor : public dirmonitor::dirMonitor {
public:
    explicit ShortStepMonitor(std::unique_ptr<dirmonitor::dirMonitor> inner) : m_inner(std::move(inner)) {}

    bool start(const std::string &path, dirmonitor::dirUpdateVisitor *visitor, std::int64_t *size) override
    {
        return m_inner->start(path, visitor, size);
    }

    void process(int timeoutMs) override
    {
        constexpr int kStep = ResponsiveMonitorFactory::kStepMs;
        // A negative timeout becomes one 100 ms step; 250 becomes 100, and 30 stays 30.
        m_inner->process(timeoutMs < 0 ? kStep : std::min(timeoutMs, kStep));
    }

private:
    std::unique_ptr<dirmonitor::dirMonitor> m_inner;
};

} // namespace

std::unique_ptr<dirmonitor::dirMonitor> ResponsiveMonitorFactory::operator()(const std::string &path)
{
    auto inner = m_default(path);
    // A null monitor is returned as it is, unwrapped.
    if (!inner)
        return inner;
    return std::make_unique<ShortStepMonitor>(std::move(inner));
}
