#pragma once

#include <QString>

class QWidget;

/// The desktop's file manager. Nothing here waits for it; when none answers,
/// a message box over `parent` says so (parent may be gone by then).
namespace FileManager {

/// Shows the file selected in its folder (freedesktop FileManager1 over
/// D-Bus); without a file manager on the bus, opens the folder instead.
void showFile(const QString &path, QWidget *parent);
/// Opens a folder in the desktop's default way.
void openFolder(const QString &path, QWidget *parent);

} // namespace FileManager
