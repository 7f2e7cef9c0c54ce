#pragma once

#include <QString>

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

/// A bulk operation on recordings that runs on a thread of its own (OpThread)
/// while the user-interface thread polls it (runRecordingsOperation). Held by
/// shared pointer; the two threads meet only through the locked accessors.
class RecordingsOperation {
public:
    using GuiCall = std::function<std::shared_ptr<void>()>;

    virtual ~RecordingsOperation() = default;

    /// The work; runs on the operation thread. Reports failure with setResult(false, text);
    /// an exception that leaves it is turned into such a failure by OpThread.
    virtual void perform() = 0;
    virtual int progressMinimum() const { return 0; }
    virtual int progressMaximum() const { return 100; }
    /// First line of the progress dialog.
    virtual QString title() const = 0;
    /// Whether the user may press Abort.
    virtual bool isAbortable() const { return true; }

    /// Any thread.
    int progressValue() const;
    void setProgressValue(int value);
    QString statusText() const;
    void setStatusText(const QString &text);
    bool succeeded() const;
    QString errorText() const;
    void setResult(bool ok, const QString &error);
    void requestAbort();
    bool abortRequested() const;
    /// Stopped by requestAbort(), for work that takes a stop token.
    std::stop_token abortToken() const { return m_abortSource.get_token(); }

    /// Operation thread only: runs `call` on the user-interface thread (while
    /// runRecordingsOperation polls) and waits for its result. An exception
    /// thrown by `call` is thrown again here.
    std::shared_ptr<void> callInGuiThread(GuiCall call);

    /// Typed form: `int answer = callInGuiThread<int>([] { return askTheUser(); });`
    template <typename T>
    T callInGuiThread(std::function<T()> call)
    {
        auto result = callInGuiThread(GuiCall([&call]() -> std::shared_ptr<void> {
            return std::make_shared<T>(call());
        }));
        return *std::static_pointer_cast<T>(result);
    }

    /// User-interface thread only: runs the pending call, if any, and wakes the operation thread.
    void serviceGuiCall();

private:
    mutable std::mutex m_stateLock;
    int m_progress = 0;
    QString m_status;
    QString m_error;
    bool m_succeeded = true;
    bool m_abortRequested = false;
    std::stop_source m_abortSource;

    std::mutex m_callLock;
    std::condition_variable m_callCondition;
    GuiCall m_pendingCall;
    bool m_callServed = true;
    std::shared_ptr<void> m_callResult;
    std::exception_ptr m_callException;
};
