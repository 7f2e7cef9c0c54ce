#pragma once

#include <QApplication>

/// The program's application object. A library exception that escapes a
/// command is shown in the "Error" box and the program goes on, instead of
/// unwinding through the event loop.
class TessmarApplication : public QApplication {
    Q_OBJECT
public:
    TessmarApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
