#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class RecordingsOperation;

/// The thread of one bulk operation: runs its perform() and nothing else.
/// A plain thread that is joined, so that its end orders its work before the
/// owner's next steps for every checker (ThreadSanitizer too).
class OpThread {
public:
    explicit OpThread(std::shared_ptr<RecordingsOperation> operation);
    /// Waits for the operation's end.
    ~OpThread();
    OpThread(const OpThread &) = delete;
    OpThread &operator=(const OpThread &) = delete;

    void start();
    /// True once perform() has returned and the thread is joined; false
    /// when `timeout` passed first.
    bool waitForEnd(std::chrono::milliseconds timeout);

private:
    void run();

    std::shared_ptr<RecordingsOperation> m_operation;
    std::mutex m_lock;
    std::condition_variable m_endCondition;
    bool m_ended = false;
    std::thread m_thread;
};
