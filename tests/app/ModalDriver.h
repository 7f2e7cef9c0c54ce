#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

/// Serves the modal windows that the code under test opens: every few
/// milliseconds the active modal widget, if any, is handed to `serve`, which
/// may read it, press its buttons or close it.
class ModalDriver {
public:
    explicit ModalDriver(std::function<void(QWidget *)> serve, int intervalMs = 5)
    {
        m_timer.callOnTimeout([serve = std::move(serve)] {
            if (QWidget *modal = QApplication::activeModalWidget())
                serve(modal);
        });
        m_timer.start(intervalMs);
    }

private:
    QTimer m_timer;
};
