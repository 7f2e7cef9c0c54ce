#include "OpThread.h"

#include "RecordingsOperation.h"

#include <QDebug>

#include <exception>

OpThread::OpThread(std::shared_ptr<RecordingsOperation> operation, QObject *parent)
    : QThread(parent)
    , m_operation(std::move(operation))
{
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
}
