#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QString>

/// The program's application object. A library exception that escapes a
/// command is shown in the "Error" box and the program goes on, instead of
/// unwinding through the event loop.
class TessmarApplication : public QApplication {
    Q_OBJECT
public:
    TessmarApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

private:
    /// Shows `text` in the "Error" box, one box at a time. The same error
    /// coming back while the user does nothing (a timer that fails on every
    /// tick) is only logged, so that boxes cannot follow each other in a loop.
    void reportError(const QString &text);

    bool m_showingError = false;
    bool m_userActed = false; ///< a key or button was pressed since the last box
    QString m_lastError;
    QElapsedTimer m_lastErrorSeen;
};
