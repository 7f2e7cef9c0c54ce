/*
 * Keeps the state that the operation thread and the user-interface thread share; each field is
 * read and written under m_stateLock. It also carries calls from the operation thread to the
 * user-interface thread: callInGuiThread posts a call and waits, and serviceGuiCall runs it when
 * polled and hands back its result or its exception.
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
    {
        std::lock_guard lock(m_stateLock);
        m_abortRequested = true;
    }
    // The stop is requested outside the lock, because request_stop runs the registered stop
    // callbacks at once and they may read this state.
    m_abortSource.request_stop();
}

bool RecordingsOperation::abortRequested() const
{
    std::lock_guard lock(m_stateLock);
    return m_abortRequested;
}

std::shared_ptr<void> RecordingsOperation::callInGuiThread(GuiCall call)
{
    std::unique_lock lock(m_callLock);
    m_pendingCall = std::move(call);
    // Clearing the served flag marks the call as pending; the flag starts true, so polling before
    // any call runs nothing.
    m_callServed = false;
    m_callCondition.wait(lock, [this] { return m_callServed; });
    m_pendingCall = nullptr;
    if (auto failure = std::exchange(m_callException, nullptr))
        std::rethrow_exception(failure);
    // The result is exchanged out, which leaves null for the next call.
    return std::exchange(m_callResult, nullptr);
}

void RecordingsOperation::serviceGuiCall()
{
    GuiCall call;
    {
        std::lock_guard lock(m_callLock);
        if (m_callServed)
            return;
        call = m_pendingCall;
    }
    // The call usually shows a modal box: it runs without the lock, while the
    // operation thread goes on waiting for the served flag.
    std::shared_ptr<void> result;
    std::exception_ptr failure;
    try {
        result = call();
    } catch (...) {
        failure = std::current_exception();
    }
    std::lock_guard lock(m_callLock);
    m_callResult = std::move(result);
    // Handed over whole: the operation thread alone frees what it rethrows.
    m_callException = std::move(failure);
    m_callServed = true;
    m_callCondition.notify_all();
}
