/*
 * Adds to the form's actions everything the form does not set up itself: icons for the form's
 * actions, three row-menu commands that reuse those icons, and a Play action bound to Enter on the
 * table. The selection-dependent actions are gathered once at construction, so enableForSelection
 * switches them all together whenever the window reports a selection change. The Playback menu and
 * the row menu reuse the same QAction objects, so enabling or disabling one changes it everywhere
 * it is shown. The window is the QObject parent, and the actions made here are children of this
 * object, so all of them are destroyed with the window.
 */
#include "MainWindowActions.h"
#include "ui_MainWindow.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

MainWindowActions::MainWindowActions(QMainWindow &window, Ui::MainWindow &ui)
    : QObject(&window)
    , m_window(window)
    , m_ui(ui)
{
    // This must run first: the three actions below copy their icons from form actions, and icon()
    // returns whatever icon those actions hold at this moment.
    setIcons();
    m_properties = new QAction(m_ui.actShowXAVDigitalSignatureWindow->icon(), tr("Properties"), this);
    m_showInFileManager
        = new QAction(m_ui.actExploreToFirstSelectedRecording->icon(), tr("Show in file manager"), this);
    m_transcribe = new QAction(m_ui.actTranscribe->icon(), tr("Transcribe"), this);

    // Enter belongs to the table only: in a text field it confirms the entry.
    m_play = new QAction(QIcon(QStringLiteral(":/icons/audio/0.png")), tr("Play"), this);
    // Both keys are bound, Return on the main keyboard and Enter on the keypad; the tooltip below
    // shows only the first one, Return.
    m_play->setShortcuts({ QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter) });
    // The action is added to the_table below. Without that, a shortcut with this context would
    // never fire, because it is not attached to any widget.
    m_play->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_play->setToolTip(
        tr("Play the current row (%1)").arg(m_play->shortcut().toString(QKeySequence::NativeText)));
    m_ui.the_table->addAction(m_play);

    // Features that later work brings stay disabled until they exist: no
    // control that does nothing.
    m_ui.actHelp->setEnabled(false);

    // The row-menu copies are listed too, so they follow the selection like the form's commands.
    // Play is left out because it has its own rule.
    m_selectionActions = {
        m_ui.actAnalyzeSelectedRecordings,
        m_ui.actExploreToFirstSelectedRecording,
        m_ui.actEditSelectedRecordings,
        m_ui.actShowXAVDigitalSignatureWindow,
        m_ui.actTranscribe,
        m_ui.actEmailSelectedRecordings,
        m_ui.actExportData,
        m_ui.actCopySelectedRecordings,
        m_ui.actAppendRecordingsWithTimestamping,
        m_showInFileManager,
        m_properties,
        m_transcribe,
    };
}

void MainWindowActions::setIcons()
{
    struct IconOf {
        QAction *action;
        const char *file;
    };
    const IconOf icons[] = {
        { m_ui.actChooseRecordingsFolder, "choose-folder" },
        { m_ui.actFileMode, "file-mode" },
        { m_ui.actBeginScan, "begin-scan" },
        { m_ui.actStopScan, "stop-scan" },
        { m_ui.actAnalyzeSelectedRecordings, "analyze" },
        { m_ui.actTranscribe, "transcribe" },
        { m_ui.actShowXAVDigitalSignatureWindow, "signature" },
        { m_ui.actEditSelectedRecordings, "sound-editor" },
        { m_ui.actExploreToFirstSelectedRecording, "explore" },
        { m_ui.actAppendRecordingsWithTimestamping, "append" },
        { m_ui.actCopySelectedRecordings, "copy" },
        { m_ui.actEmailSelectedRecordings, "email" },
        { m_ui.actExportData, "export" },
        { m_ui.actPreferences, "preferences" },
        { m_ui.actFullScreenMode, "full-screen" },
    };
    // Each name becomes a resource path, for example "copy" gives ":/icons/actions/copy.png".
    for (const IconOf &entry : icons)
        entry.action->setIcon(QIcon(QStringLiteral(":/icons/actions/%1.png").arg(QLatin1String(entry.file))));
    // The audio-devices and window icons live outside the actions folder, so they are set on their
    // own.
    m_ui.actAudioDevices->setIcon(QIcon(QStringLiteral(":/icons/audio-devices.png")));
    m_window.setWindowIcon(QIcon(QStringLiteral(":/icons/app.png")));
}

void MainWindowActions::enableForSelection(bool selection, bool currentInProgress)
{
    for (QAction *action : m_selectionActions)
        action->setEnabled(selection);
    // With no selection, Play stays enabled while the current row is a call still in progress.
    m_play->setEnabled(selection || currentInProgress);
}

void MainWindowActions::addPlaybackMenu(const QList<QAction *> &playerActions)
{
    // The menu is parented to the window, so it lives as long as the window does.
    auto *menu = new QMenu(tr("&Playback"), &m_window);
    menu->setObjectName(QStringLiteral("mnuPlayback"));
    menu->addAction(m_play);
    for (QAction *action : playerActions) {
        // A null entry in playerActions becomes a separator, and every other entry becomes a menu
        // item.
        if (action)
            menu->addAction(action);
        else
            menu->addSeparator();
    }
    // Inserted in front of Help's menu action, so the Playback menu appears just before Help.
    m_window.menuBar()->insertMenu(m_ui.mnuHelp->menuAction(), menu);
}

void MainWindowActions::showRowMenu(const QPoint &globalPosition)
{
    // A menu on the stack: exec() blocks until it closes, and the actions are owned elsewhere, so
    // they outlive it.
    QMenu menu(&m_window);
    menu.addAction(m_play);
    menu.addSeparator();
    menu.addAction(m_properties);
    menu.addAction(m_showInFileManager);
    menu.addSeparator();
    menu.addAction(m_ui.actAnalyzeSelectedRecordings);
    menu.addAction(m_ui.actCopySelectedRecordings);
    menu.addAction(m_ui.actAppendRecordingsWithTimestamping);
    menu.addAction(m_ui.actEmailSelectedRecordings);
    menu.addAction(m_ui.actEditSelectedRecordings);
    menu.addAction(m_ui.actExportData);
    menu.addAction(m_transcribe);
    menu.exec(globalPosition);
}
