#pragma once

#include <QObject>
#include <QPoint>

#include <vector>

namespace Ui {
class MainWindow;
}
class QAction;
class QMainWindow;

/// The window's actions beyond what the form wires: the form's icons, the
/// row menu's own commands and Play (Enter on the table), which commands
/// follow the selection, the row menu and the Playback menu. The window
/// connects the commands; this object owns the actions it makes.
/// User-interface thread only.
class MainWindowActions : public QObject {
    Q_OBJECT
public:
    MainWindowActions(QMainWindow &window, Ui::MainWindow &ui);

    QAction *play() const { return m_play; }
    QAction *properties() const { return m_properties; }
    QAction *showInFileManager() const { return m_showInFileManager; }
    QAction *transcribe() const { return m_transcribe; }

    /// Commands on the selection work while there is one; a call still being
    /// recorded can be played, though never selected.
    void enableForSelection(bool selection, bool currentInProgress);
    /// The player's keyboard actions (null: a separator) in a menu of their
    /// own, before Help, so every shortcut can be found.
    void addPlaybackMenu(const QList<QAction *> &playerActions);
    /// The row menu at `globalPosition`; returns once it is closed.
    void showRowMenu(const QPoint &globalPosition);

private:
    void setIcons();

    QMainWindow &m_window;
    Ui::MainWindow &m_ui;
    QAction *m_play = nullptr;
    QAction *m_properties = nullptr;
    QAction *m_showInFileManager = nullptr;
    QAction *m_transcribe = nullptr;
    /// Enabled exactly while the table has a selection.
    std::vector<QAction *> m_selectionActions;
};
