#pragma once

#include <QObject>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>

class QRunnable;
class QThreadPool;

/// Base of background computations that report through signals. start()
/// runs execute() on the global thread pool, or on a thread of the task's
/// own; every launch ends with progress(1.0) followed by done(). The signals
/// are emitted on the pool thread (for a launch that terminate() dropped
/// before it got a thread: on the caller's): receivers in the user-interface
/// thread get them queued.
///
/// Destruction waits for a running launch (a launch still waiting for a
/// thread is dropped). A derived task whose execute() uses members of its
/// own calls terminate() in its own destructor, so that the launch ends
/// before those members go.
class Task : public QObject {
    Q_OBJECT
public:
    /// Where the launches run. Work that the user waits to see (the waveform)
    /// takes a thread of its own, so long tasks on the global pool (an
    /// analysis) cannot hold it back.
    enum class Runner { GlobalPool, OwnThread };

    explicit Task(QObject *parent = nullptr, Runner runner = Runner::GlobalPool);
    ~Task() override;

    /// Any thread. Launches execute(); refused (false) while a launch runs.
    bool start();
    /// Any thread. True from start() until the launch has emitted its final progress(1.0).
    bool isRunning() const;
    /// Any thread; execute() polls it and returns early when it is set.
    bool terminateRequested() const;

Q_SIGNALS:
    void done();
    void progress(float value);
    void error(QString description);

public Q_SLOTS:
    /// Asks a running launch to stop and blocks until it has ended; a launch
    /// that is still waiting for a thread is dropped at once, without waiting
    /// for one. Does nothing when idle.
    void terminate();

protected:
    /// The work; runs on a pool thread.
    virtual void execute() = 0;

private:
    void runLaunch();
    /// With m_lock held: takes a launch that has no thread yet off its pool's
    /// queue and ends it; false when there is none (or it has just started).
    bool dropQueuedLaunch();

    mutable std::mutex m_lock;
    std::condition_variable m_ended;
    bool m_terminate = false;
    bool m_running = false;
    int m_bodies = 0; // launched bodies that have not yet returned
    QRunnable *m_queued = nullptr; // the launch until its body starts
    QThreadPool *m_pool;
    // Last, so it goes first: its end joins the thread before the rest goes.
    std::unique_ptr<QThreadPool> m_ownPool;
};
