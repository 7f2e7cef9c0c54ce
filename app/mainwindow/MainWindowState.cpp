/*
 * Saves and restores the window's layout through the Settings::Preferences readers and writers.
 * restore applies the header first, then the geometry clamped to a screen, then tool bars and
 * splitters; save writes the same values back. An event filter on the window fits it to the screen
 * a second time after the first Show, once the window frame's size is known.
 */
#include "MainWindowState.h"

#include "ProgramSettings.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QScreen>
#include <QSplitter>
#include <QTimer>

#include <algorithm>

MainWindowState::MainWindowState(
    QMainWindow &window, QHeaderView &columns, QSplitter &playerSplitter, QSplitter &notesSplitter)
    : QObject(&window)
    , m_window(window)
    , m_columns(columns)
    , m_playerSplitter(playerSplitter)
    , m_notesSplitter(notesSplitter)
{
    window.installEventFilter(this);
}

void MainWindowState::restore()
{
    using namespace Settings::Preferences;
    // The sort indicator set below comes from separately stored values, so it overrides whatever
    // sort the restored header state held.
    m_columns.restoreState(readColumnsState());
    m_columns.setSectionsClickable(true);
    m_columns.setSectionsMovable(true);
    m_columns.setSortIndicator(
        readSortColumn(), readSortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);

    m_window.restoreGeometry(readPosition());
    fitToScreen();
    m_window.restoreState(readWindowState());
    m_playerSplitter.restoreState(readPlayerSplitterState());
    // The stored sizes are the table's and then the notes'. save writes them only when the
    // splitter has exactly two parts, which keeps the two lists in step.
    m_notesSplitter.setSizes({ readTableSize(), readNotesSize() });
}

void MainWindowState::save() const
{
    using namespace Settings::Preferences;
    saveSortColumn(m_columns.sortIndicatorSection());
    saveSortAscending(m_columns.sortIndicatorOrder() == Qt::AscendingOrder);
    saveWindowState(m_window.saveState());
    savePlayerSplitterState(m_playerSplitter.saveState());
    savePosition(m_window.saveGeometry());
    const QList<int> sizes = m_notesSplitter.sizes();
    if (sizes.size() == 2) {
        saveTableSize(sizes[0]);
        saveNotesSize(sizes[1]);
    }
    saveColumnsState(m_columns.saveState());
}

void MainWindowState::fitToScreen()
{
    // The form's size suits a large screen, and a saved size may be larger
    // than the screen the window now opens on (another screen, or a size
    // once forced by a wide text): its edges must not lie off screen.
    if (m_window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    // The screen under the window's centre is used, falling back to the primary screen. With no
    // screen at all, nothing is changed.
    const QScreen *screen = QGuiApplication::screenAt(m_window.geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The border is the frame size minus the client size. For example, a 1030x790 frame around a
    // 1024x768 client gives a 6x22 border, so on a 1920x1040 area the client is limited to
    // 1914x1018.
    const QSize frame = m_window.frameGeometry().size() - m_window.size();
    m_window.resize(m_window.size().boundedTo(available.size() - frame));
    QRect placed = m_window.frameGeometry();
    // Right and bottom are pulled in first, then left and top. If the window is still too large,
    // the top-left corner wins and the title bar stays reachable.
    placed.moveRight(std::min(placed.right(), available.right()));
    placed.moveBottom(std::min(placed.bottom(), available.bottom()));
    placed.moveLeft(std::max(placed.left(), available.left()));
    placed.moveTop(std::max(placed.top(), available.top()));
    m_window.move(placed.topLeft());
}

bool MainWindowState::eventFilter(QObject *watched, QEvent *event)
{
    // The frame is known only once the window is on screen: fit it again then.
    if (watched == &m_window && event->type() == QEvent::Show && !m_fittedWithFrame) {
        // The flag makes only the first Show trigger a refit.
        m_fittedWithFrame = true;
        // A zero-delay timer runs the fit after the show has been handled, when frameGeometry
        // includes the decorations. Returning the base result lets the event pass on.
        QTimer::singleShot(0, this, &MainWindowState::fitToScreen);
    }
    return QObject::eventFilter(watched, event);
}
