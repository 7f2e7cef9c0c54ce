/*
 * Qt tests of Task's lifecycle as seen through start, terminate, isRunning, terminateRequested and
 * the progress, error and done signals. ScriptedTask runs a per-test lambda as its body. SignalLog
 * records signals under a mutex because they are emitted on a pool thread. SpinningTask keeps
 * running for a while after being asked to stop, which shows that destruction waits for the body.
 * The last test holds the global pool's only thread with OccupiedGlobalPool, so a launch is still
 * queued when terminate is called.
 */
#include "OccupiedGlobalPool.h"
#include "Task.h"

#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

class ScriptedTask : public Task {
public:
    std::function<void(ScriptedTask &)> body;

    // Members are destroyed before the base destructor runs, so terminating here stops the body
    // before the body function it is running is destroyed.
    ~ScriptedTask() override { terminate(); }

protected:
    // An exception from body propagates out of execute; the throws row expects its what() text as
    // the error signal.
    void execute() override { body(*this); }
};

/// Records the signals in the order the pool thread emits them.
class SignalLog {
public:
    // These connections have no context object, so each is direct and add runs on the emitting
    // pool thread, which is why m_lock exists.
    explicit SignalLog(Task &task)
    {
        QObject::connect(&task, &Task::progress, [this](float value) { add(QStringLiteral("progress %1").arg(value)); });
        QObject::connect(&task, &Task::error, [this](const QString &text) { add(QStringLiteral("error ") + text); });
        QObject::connect(&task, &Task::done, [this] { add(QStringLiteral("done")); });
    }
    QStringList entries() const
    {
        std::lock_guard lock(m_lock);
        return m_entries;
    }

private:
    void add(const QString &entry)
    {
        std::lock_guard lock(m_lock);
        m_entries << entry;
    }
    mutable std::mutex m_lock;
    QStringList m_entries;
};

// No members of its own, so its destruction leaves only the base's wait.
class SpinningTask : public Task {
public:
    // Static, because the test reads them after the task has been deleted.
    static inline std::atomic<bool> started {false};
    static inline std::atomic<bool> ended {false};

protected:
    void execute() override
    {
        started = true;
        while (!terminateRequested())
            std::this_thread::sleep_for(1ms);
        // Lingering 30 ms after the request means ended is already true after delete only if
        // destruction waited for execute to return.
        std::this_thread::sleep_for(30ms);
        ended = true;
    }
};

enum class Course { Finishes, Terminated, Throws };

} // namespace

// Registers Course so it can be a QFETCH column type.
Q_DECLARE_METATYPE(Course)

class tst_Task : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startIsRefusedWhileRunning();
    void everyLaunchEndsWithProgressThenDone_data();
    void everyLaunchEndsWithProgressThenDone();
    void destructionWaitsForTheBody();
    void terminateDoesNotWaitForALaunchWithoutAThread();
};

void tst_Task::startIsRefusedWhileRunning()
{
    ScriptedTask task;
    std::atomic<bool> release {false};
    std::atomic<int> launches {0};
    // It starts true, so the check after the second launch passes only if that launch really read
    // a cleared flag.
    std::atomic<bool> flagAtLaunch {true};
    task.body = [&](ScriptedTask &self) {
        ++launches;
        flagAtLaunch = self.terminateRequested();
        while (!release && !self.terminateRequested())
            std::this_thread::sleep_for(1ms);
    };

    QVERIFY(!task.isRunning());
    QVERIFY(task.start());
    QVERIFY(task.isRunning());
    // A second start while the body runs is refused.
    QVERIFY(!task.start());
    // QTRY polls because the body runs on a pool thread at its own pace.
    QTRY_COMPARE(launches.load(), 1);
    task.terminate();
    QVERIFY(!task.isRunning());
    // The request flag stays set after terminate returns, until the next start.
    QVERIFY(task.terminateRequested());
    QCOMPARE(launches.load(), 1);

    // After the end the task launches again, with the terminate flag cleared.
    QVERIFY(task.start());
    QTRY_COMPARE(launches.load(), 2);
    QVERIFY(!flagAtLaunch);
    release = true;
    QTRY_VERIFY(!task.isRunning());
}

void tst_Task::everyLaunchEndsWithProgressThenDone_data()
{
    QTest::addColumn<Course>("course");
    QTest::addColumn<QStringList>("expected");
    // Every row ends with "progress 1" and "done" after the body's own signals; the value 0.5f
    // formats as "0.5" and 1 as "1".
    QTest::newRow("finishes") << Course::Finishes << QStringList {"progress 0.5", "progress 1", "done"};
    QTest::newRow("terminated") << Course::Terminated << QStringList {"progress 0.25", "progress 1", "done"};
    QTest::newRow("throws") << Course::Throws << QStringList {"error Bad block", "progress 1", "done"};
}

void tst_Task::everyLaunchEndsWithProgressThenDone()
{
    QFETCH(Course, course);
    QFETCH(QStringList, expected);
    ScriptedTask task;
    SignalLog log(task);
    task.body = [course](ScriptedTask &self) {
        switch (course) {
        case Course::Finishes:
            Q_EMIT self.progress(0.5f);
            return;
        case Course::Terminated:
            Q_EMIT self.progress(0.25f);
            while (!self.terminateRequested())
                std::this_thread::sleep_for(1ms);
            return;
        case Course::Throws:
            throw std::runtime_error("Bad block");
        }
    };

    QVERIFY(task.start());
    if (course == Course::Terminated) {
        // Waiting for the first progress makes terminate arrive while the body is in its loop.
        QTRY_VERIFY(!log.entries().isEmpty());
        task.terminate();
        QVERIFY(!task.isRunning());
    }
    // done is the last entry, so once it appears the whole list can be compared.
    QTRY_VERIFY(log.entries().contains(QStringLiteral("done")));
    QCOMPARE(log.entries(), expected);
}

void tst_Task::destructionWaitsForTheBody()
{
    auto *task = new SpinningTask;
    QVERIFY(task->start());
    QTRY_VERIFY(SpinningTask::started);
    delete task;
    // Checked without QTRY: delete itself must have blocked until execute finished.
    QVERIFY(SpinningTask::ended);
}

void tst_Task::terminateDoesNotWaitForALaunchWithoutAThread()
{
    OccupiedGlobalPool pool;
    ScriptedTask task;
    SignalLog log(task);
    std::atomic<int> launches {0};
    task.body = [&](ScriptedTask &) { ++launches; };

    QVERIFY(task.start());
    task.terminate(); // its launch waits for the held thread: dropped, not awaited
    // The held thread is set free only by release() or after a 30-second deadline, so a terminate
    // that waited for the queued launch would block until that deadline.
    QVERIFY2(!pool.released(), "terminate() waited for a launch that had no thread");
    QVERIFY(!task.isRunning());
    // The dropped launch still ends with progress 1 and done, even though its body never ran.
    QTRY_COMPARE(log.entries(), (QStringList {"progress 1", "done"}));

    // The task launches again once a thread is free.
    QVERIFY(task.start());
    pool.release();
    QTRY_COMPARE(launches.load(), 1);
    QTRY_VERIFY(!task.isRunning());
    QThreadPool::globalInstance()->waitForDone();
    // After the pool has drained the count is still 1, which shows the dropped first launch never
    // ran the body.
    QCOMPARE(launches.load(), 1);
}

QTEST_MAIN(tst_Task)
#include "tst_Task.moc"
