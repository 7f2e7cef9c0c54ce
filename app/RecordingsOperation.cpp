/*
 * Holds the state that an operation's thread and the user-interface thread share: progress,
 * status, result and abort flag, each read and written under one mutex. callInGuiThread lets the
 * operation thread hand a function to the user-interface thread and wait. That thread runs the
 * function in serviceGuiCall. The waiting thread then gets back the result, or the exception
 * rethrown.
 */
#include "RecordingsOperation.h"

#include <utility>

int RecordingsOperation::progressValue() const
{
    std::lock_guard lock(m_stateLock);
    return m_progress;
}

void RecordingsOperation::setProgressValue(int value)
{
    std::lock_guard lock(m_stateLock);
    m_progress = value;
}

QString RecordingsOperation::statusText() const
{
    std::lock_guard lock(m_stateLock);
    return m_status;
}

void RecordingsOperation::setStatusText(const QString &text)
{
    std::lock_guard lock(m_stateLock);
    m_status = text;
}

bool RecordingsOperation::succeeded() const
{
    std::lock_guard lock(m_stateLock);
    return m_succeeded;
}

QString RecordingsOperation::errorText() const
{
    std::lock_guard lock(m_stateLock);
    return m_error;
}

void RecordingsOperation::setResult(bool ok, const QString &error)
{
    std::lock_guard lock(m_stateLock);
    m_succeeded = ok;
    m_error = error;
}

void RecordingsOperation::requestAbort()
{
    std::lock_guard lock(m_stateLock);
    m_abortRequested = true;
}

bool RecordingsOperation::abortRequested() const
{
    std::lock_guard lock(m_stateLock);
    return m_abortRequested;
}

// Blocks the calling thread until serviceGuiCall has run the call. The call is stored and the
// served flag cleared under the lock, so a service run cannot see a half-set request.
std::shared_ptr<void> RecordingsOperation::callInGuiThread(GuiCall call)
{
    std::unique_lock lock(m_callLock);
    m_pendingCall = std::move(call);
    m_callServed = false;
    m_callCondition.wait(lock, [this] { return m_callServed; });
    m_pendingCall = nullptr;
    // An exception thrown by the call is rethrown here, on the thread that asked for it; the
    // stored exception is cleared first.
    if (auto failure = std::exchange(m_callException, nullptr))
        std::rethrow_exception(failure);
    return std::exchange(m_callResult, nullptr);
}

void RecordingsOperation::serviceGuiCall()
{
    std::lock_guard lock(m_callLock);
    // A call already served is not run again, so repeated service calls return at once.
    if (m_callServed)
        return;
    // The call usually shows a modal box; the operation thread waits on this
    // lock's condition meanwhile, so holding the lock costs nobody anything.
    try {
        m_callResult = m_pendingCall();
    } catch (...) {
        // The exception is kept for the waiting thread instead of escaping into the user-interface
        // thread's event loop.
        m_callException = std::current_exception();
    }
    m_callServed = true;
    m_callCondition.notify_all();
}
