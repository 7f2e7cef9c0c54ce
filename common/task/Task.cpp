#include "Task.h"

#include "ThreadHandOver.h"

#include <QRunnable>
#include <QThreadPool>

#include <exception>

Task::Task(QObject *parent, Runner runner)
    : QObject(parent)
    , m_pool(QThreadPool::globalInstance())
{
    if (runner == Runner::OwnThread) {
        m_ownPool = std::make_unique<QThreadPool>();
        m_ownPool->setMaxThreadCount(1);
        m_pool = m_ownPool.get();
    }
}

Task::~Task()
{
    std::unique_lock lock(m_lock);
    m_terminate = true;
    // No signals from a task that is going away.
    dropQueuedLaunch();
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
        // Kept until the body starts, so that terminate() can take it back
        // from the queue. Started under the lock: the body waits for it below.
        m_queued = QRunnable::create([this] { runLaunch(); });
        threadHandOver::handOverFrom(this);
        m_pool->start(m_queued);
    }
    return true;
}

void Task::runLaunch()
{
    threadHandOver::handOverTo(this);
    {
        std::lock_guard lock(m_lock);
        m_queued = nullptr; // the pool deletes it after this body
    }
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
    // A launch behind other work on its pool may not get a thread for a long
    // time: the caller (often the user-interface thread) must not wait for it.
    if (dropQueuedLaunch()) {
        lock.unlock();
        Q_EMIT progress(1.0f);
        Q_EMIT done();
        return;
    }
    m_ended.wait(lock, [this] { return !m_running; });
}

bool Task::dropQueuedLaunch()
{
    // While m_queued is set its body has not passed its first lock, so the
    // runnable is still alive; tryTake fails once the pool has dequeued it.
    if (!m_queued || !m_pool->tryTake(m_queued))
        return false;
    delete m_queued;
    m_queued = nullptr;
    m_running = false;
    --m_bodies;
    m_ended.notify_all();
    return true;
}
