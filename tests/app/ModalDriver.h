#pragma once

#include <QApplication>
#include <QFileDialog>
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

/// Puts `path` in a shown file chooser's name field. QFileDialog::selectFile
/// leaves the field alone while it has the focus, which the chooser gives it
/// once it is shown: on an idle machine that happens before a driver's first
/// look, and the chooser would be accepted with its old name over and over.
inline void selectFile(QFileDialog &chooser, const QString &path)
{
    if (QWidget *focused = chooser.focusWidget())
        focused->clearFocus();
    chooser.selectFile(path);
}
