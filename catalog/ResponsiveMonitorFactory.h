#pragma once

#include "defaultMonitorFactory.h"

/// The default monitor for a folder, waiting at most 100 ms per step, so that
/// a scanner's stop (which joins the monitor's thread) returns promptly
/// instead of after a whole one-second wait for changes.
class ResponsiveMonitorFactory : public dirmonitor::monitorFactory {
public:
    static constexpr int kStepMs = 100;

    std::unique_ptr<dirmonitor::dirMonitor> operator()(const std::string &path) override;

private:
    dirmonitor::defaultMonitorFactory m_default;
};
