#pragma once

#include <QObject>

class QHeaderView;
class QMainWindow;
class QSplitter;

/// The window's layout as the user left it: its size and place, kept on the
/// screen it opens on, the tool bars, the player's and the notes' splitters,
/// and the table's columns with their sort order. Read from the settings at
/// start, stored at close. The parts belong to the window, which owns this
/// object too. User-interface thread only.
class MainWindowState : public QObject {
    Q_OBJECT
public:
    MainWindowState(
        QMainWindow &window, QHeaderView &columns, QSplitter &playerSplitter, QSplitter &notesSplitter);

    void restore();
    void save() const;
    /// Keeps the whole window on the screen it opens on.
    void fitToScreen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMainWindow &m_window;
    QHeaderView &m_columns;
    QSplitter &m_playerSplitter;
    QSplitter &m_notesSplitter;
    bool m_fittedWithFrame = false;
};
