#pragma once

#include <QString>

/// The desktop's file manager. Nothing here waits for it.
namespace FileManager {

/// Shows the file selected in its folder (freedesktop FileManager1 over
/// D-Bus); without a file manager on the bus, opens the folder instead.
void showFile(const QString &path);
/// Opens a folder in the desktop's default way.
void openFolder(const QString &path);

} // namespace FileManager
