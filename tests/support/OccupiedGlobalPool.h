#pragma once

#include "ThreadHandOver.h"

#include <QSemaphore>
#include <QThreadPool>

#include <atomic>

/// Shrinks the global pool to one thread and holds that thread until
/// release() (or a generous deadline), as a long analysis does on a one-core
/// machine.
class OccupiedGlobalPool {
public:
    OccupiedGlobalPool()
        : m_maxThreads(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        threadHandOver::handOverFrom(this);
        QThreadPool::globalInstance()->start([this] {
            threadHandOver::handOverTo(this);
            m_holding.release();
            m_release.tryAcquire(1, 30000);
            m_released = true;
            threadHandOver::handOverFrom(this);
        });
        m_holding.acquire();
    }
    ~OccupiedGlobalPool()
    {
        release();
        QThreadPool::globalInstance()->waitForDone();
        threadHandOver::handOverTo(this);
        QThreadPool::globalInstance()->setMaxThreadCount(m_maxThreads);
    }
    void release() { m_release.release(); }
    /// True once the held thread has been let go.
    bool released() const { return m_released; }

private:
    const int m_maxThreads;
    QSemaphore m_holding;
    QSemaphore m_release;
    std::atomic<bool> m_released {false};
};
