#include "Task.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

Task::Task(QObject *parent)
    : QObject(parent)
{
}

Task::~Task()
{
    std::unique_lock lock(m_lock);
    m_terminate = true;
    // Wait for the body itself, not only for the end of the work: it still
    // emits done() after it has let go of the running state.
    m_ended.wait(lock, [this] { return m_bodies == 0; });
}

bool Task::start()
{
    {
        std::lock_guard lock(m_lock);
        if (m_running)
            return false;
        m_running = true;
        m_terminate = false;
        ++m_bodies;
    }
    // The future is not kept: the body's own bookkeeping tells when it ends.
    (void)QtConcurrent::run(QThreadPool::globalInstance(), [this] { runLaunch(); });
    return true;
}

void Task::runLaunch()
{
    // A launch that was terminated before it got a thread skips its work.
    if (!terminateRequested()) {
        // An exception must not end the program from a pool thread, nor leave
        // the task running for ever: it becomes the task's error report.
        try {
            execute();
        } catch (const std::exception &e) {
            Q_EMIT error(QString::fromUtf8(e.what()));
        } catch (...) {
            Q_EMIT error(QStringLiteral("Unknown error"));
        }
    }
    Q_EMIT progress(1.0f);
    {
        std::lock_guard lock(m_lock);
        m_running = false;
        m_ended.notify_all();
    }
    Q_EMIT done();
    std::lock_guard lock(m_lock);
    --m_bodies;
    // Notified under the lock: the destructor cannot get past its wait, and
    // so cannot destroy the condition, before this body has let go of it.
    m_ended.notify_all();
}

bool Task::isRunning() const
{
    std::lock_guard lock(m_lock);
    return m_running;
}

bool Task::terminateRequested() const
{
    std::lock_guard lock(m_lock);
    return m_terminate;
}

void Task::terminate()
{
    std::unique_lock lock(m_lock);
    if (!m_running)
        return;
    m_terminate = true;
    m_ended.wait(lock, [this] { return !m_running; });
}
