/*
 * Shows files and folders in the desktop's file manager. showFile asks the freedesktop
 * FileManager1 service on the session bus to select the file, and falls back to opening its parent
 * folder. openFolder hands the folder's file URL to QDesktopServices.
 */
#include "FileManager.h"
#include "LocalPath.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDebug>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace FileManager {

void showFile(const QString &path)
{
    const QUrl url = localpath::fileUrl(QFileInfo(path).absoluteFilePath());
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup id; the id is sent empty.
    call << QStringList{url.toString()} << QString();
    // A file manager that has to be started first answers within a few seconds.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return;
    qDebug() << "ShowItems failed:" << reply.errorMessage();
    // Any error reply, including a timeout after five seconds, falls back to opening the file's
    // containing folder.
    openFolder(QFileInfo(path).absolutePath());
}

void openFolder(const QString &path)
{
    qDebug() << "Open Folder:" << path;
    // A failure is only logged; the caller gets no result.
    if (!QDesktopServices::openUrl(localpath::fileUrl(QFileInfo(path).absoluteFilePath())))
        qDebug() << "No program opened" << path;
}

} // namespace FileManager
