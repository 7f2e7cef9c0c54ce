#include "FileManager.h"
#include "LocalPath.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDebug>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

namespace FileManager {

namespace {

void sayNobodyAnswered(const QPointer<QWidget> &parent, const QString &text)
{
    qWarning() << text;
    QMessageBox::critical(parent, QCoreApplication::translate("FileManager", "Error"), text);
}

/// Opens `folder` with xdg-open and reports `failure` when it can't: Qt's own
/// opener starts xdg-open detached and counts that as success, even when
/// xdg-open then finds no program for folders (exit 3).
void openWithDesktop(const QString &folder, QWidget *parent, const QString &failure)
{
    const QPointer<QWidget> owner(parent);
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        if (!QDesktopServices::openUrl(localpath::fileUrl(QFileInfo(folder).absoluteFilePath())))
            sayNobodyAnswered(owner, failure);
        return;
    }
    // Owned by the application: the file manager may outlive the window that
    // asked for it, and xdg-open may wait for it.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments({ folder });
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
        [process, owner, failure](int exitCode, QProcess::ExitStatus status) {
            process->deleteLater();
            if (status != QProcess::NormalExit || exitCode != 0) {
                qDebug() << "xdg-open ended with" << exitCode;
                sayNobodyAnswered(owner, failure);
            }
        });
    QObject::connect(
        process, &QProcess::errorOccurred, process, [process, owner, failure](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            process->deleteLater();
            sayNobodyAnswered(owner, failure);
        });
    process->start();
}

} // namespace

void showFile(const QString &path, QWidget *parent)
{
    const QUrl url = localpath::fileUrl(QFileInfo(path).absoluteFilePath());
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    call << QStringList{url.toString()} << QString();
    // A file manager that has to be started first answers within a few seconds.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return;
    qDebug() << "ShowItems failed:" << reply.errorMessage();
    openWithDesktop(QFileInfo(path).absolutePath(), parent,
        QCoreApplication::translate("FileManager", "No file manager answered. Can't show the file:\n\n%1")
            .arg(path));
}

void openFolder(const QString &path, QWidget *parent)
{
    qDebug() << "Open Folder:" << path;
    openWithDesktop(path, parent,
        QCoreApplication::translate("FileManager", "No file manager answered. Can't open the folder:\n\n%1")
            .arg(path));
}

} // namespace FileManager
