#include "dirMonitorPoll.h"

#include "dirMonitorPollHelper.h"
#include "interruption.h"

#include <stop_token>

namespace fs = std::filesystem;

namespace dirmonitor {

namespace {

fs::path normalizedAbsolute(const std::string &path)
{
    std::error_code ec;
    fs::path result = fs::absolute(path, ec).lexically_normal();
    if (!result.has_filename())
        result = result.parent_path();
    return result;
}

} // namespace

dirMonitorPoll::~dirMonitorPoll()
{
    // Closing first releases pollers that wait for room in the queue, so they can see the stop.
    m_queue.close();
    m_controller.stopAll();
}

bool dirMonitorPoll::start(const std::string &path, dirUpdateVisitor *visitor, std::int64_t *size)
{
    m_visitor = visitor;
    m_root = normalizedAbsolute(path);
    std::error_code ec;
    if (size && fs::is_regular_file(m_root, ec)) {
        const auto bytes = fs::file_size(m_root, ec);
        *size = ec ? -1 : static_cast<std::int64_t>(bytes);
    }
    m_controller.launch(std::make_unique<dirMonitorPollHelper>(m_controller, m_queue, m_root, true));
    return true;
}

void dirMonitorPoll::process(int timeoutMs)
{
    // An interruption request of the driving thread ends the wait at once,
    // so a stop never waits out the time limit.
    const std::stop_callback wake(actor::interruption_token(), [this] { m_queue.wake(); });
    monitorEvent event;
    if (!m_queue.take(event, timeoutMs)) {
        if (m_visitor)
            m_visitor->idle();
        return;
    }
    if (!m_visitor)
        return;
    const auto relative = [&] { return fs::path(event.path).lexically_relative(m_root).string(); };
    switch (event.kind) {
    case monitorEvent::added:
        m_visitor->fileAdded(relative());
        break;
    case monitorEvent::removed:
        m_visitor->fileRemoved(relative());
        break;
    case monitorEvent::written:
        m_visitor->fileWritten(relative());
        break;
    case monitorEvent::changed:
        m_visitor->changed();
        break;
    case monitorEvent::sizeChanged: {
        std::error_code ec;
        const auto bytes = fs::file_size(event.path, ec);
        m_visitor->sizeChanged(ec ? -1 : static_cast<std::int64_t>(bytes));
        break;
    }
    }
}

} // namespace dirmonitor
