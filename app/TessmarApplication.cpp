/*
 * Catches a std::exception that escapes event delivery, logs it, and shows its text in a critical
 * box over the active window.
 */
#include "TessmarApplication.h"

#include <QDebug>
#include <QMessageBox>

#include <exception>

TessmarApplication::TessmarApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TessmarApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        qWarning() << "Command failed:" << error.what();
        QMessageBox::critical(activeWindow(), tr("Error"), QString::fromUtf8(error.what()));
    }
    // Reached only after a caught exception; the event counts as not handled.
    return false;
}
