#include "TessmarApplication.h"

#include <QDebug>
#include <QMessageBox>

#include <exception>

namespace {

// The same error again within this time of its last occurrence, with no
// key or button pressed meanwhile, is one that keeps coming back.
constexpr qint64 kRepeatMs = 2000;

bool isUserCommand(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
        return true;
    default:
        return false;
    }
}

} // namespace

TessmarApplication::TessmarApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TessmarApplication::notify(QObject *receiver, QEvent *event)
{
    if (isUserCommand(event))
        m_userActed = true;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        reportError(QString::fromUtf8(error.what()));
    }
    return false;
}

void TessmarApplication::reportError(const QString &text)
{
    qWarning() << "Command failed:" << text;
    const bool cameBack = text == m_lastError && !m_userActed && m_lastErrorSeen.isValid()
        && m_lastErrorSeen.elapsed() < kRepeatMs;
    m_lastError = text;
    m_lastErrorSeen.start();
    // The box's own event loop delivers further events: an error among them
    // must not open a box over the box.
    if (m_showingError || cameBack)
        return;
    m_showingError = true;
    QMessageBox::critical(activeWindow(), tr("Error"), text);
    m_showingError = false;
    m_userActed = false; // the press that closed the box is no new command
    m_lastErrorSeen.start();
}
