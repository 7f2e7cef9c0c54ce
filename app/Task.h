#pragma once

#include <QObject>
#include <QString>

#include <condition_variable>
#include <mutex>

/// Base of background computations that report through signals. start()
/// runs execute() on the global thread pool; every launch ends with
/// progress(1.0) followed by done(). The signals are emitted on the pool
/// thread: receivers in the user-interface thread get them queued.
///
/// Destruction waits for a running launch. A derived task whose execute()
/// uses members of its own calls terminate() in its own destructor, so that
/// the launch ends before those members go.
class Task : public QObject {
    Q_OBJECT
public:
    explicit Task(QObject *parent = nullptr);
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
    /// Asks a running launch to stop and blocks until it has ended; does nothing when idle.
    void terminate();

protected:
    /// The work; runs on a pool thread.
    virtual void execute() = 0;

private:
    void runLaunch();

    mutable std::mutex m_lock;
    std::condition_variable m_ended;
    bool m_terminate = false;
    bool m_running = false;
    int m_bodies = 0; // launched bodies that have not yet returned
};
