#include "OpThread.h"

#include "RecordingsOperation.h"

#include <QDebug>

#include <exception>

OpThread::OpThread(std::shared_ptr<RecordingsOperation> operation)
    : m_operation(std::move(operation))
{
}

OpThread::~OpThread()
{
    if (m_thread.joinable())
        m_thread.join();
}

void OpThread::start()
{
    m_thread = std::thread([this] { run(); });
}

bool OpThread::waitForEnd(std::chrono::milliseconds timeout)
{
    {
        std::unique_lock lock(m_lock);
        if (!m_endCondition.wait_for(lock, timeout, [this] { return m_ended; }))
            return false;
    }
    if (m_thread.joinable())
        m_thread.join();
    return true;
}

void OpThread::run()
{
    // An exception must not end the program from a thread of its own: it is
    // the operation's failure, shown to the user like any other.
    try {
        m_operation->perform();
    } catch (const std::exception &e) {
        qWarning() << "Operation" << m_operation->title() << "threw:" << e.what();
        m_operation->setResult(false, QString::fromUtf8(e.what()));
    } catch (...) {
        qWarning() << "Operation" << m_operation->title() << "threw an unknown exception";
        m_operation->setResult(false, QStringLiteral("Unknown error"));
    }
    std::lock_guard lock(m_lock);
    m_ended = true;
    m_endCondition.notify_all();
}
