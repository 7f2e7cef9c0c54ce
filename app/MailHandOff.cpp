/*
 * Hands a message to the desktop's mail program by running xdg-email with subject, body and
 * attachment options, then waiting for it to exit. A failed start or an abnormal exit fills the
 * result's error text; otherwise the result carries the exit code.
 */
#include "MailHandOff.h"

#include <QDebug>
#include <QProcess>

QStringList xdgEmailArguments(const QString &subject, const QString &body, const QStringList &attachments)
{
    QStringList arguments {QStringLiteral("--subject"), subject, QStringLiteral("--body"), body};
    // Each attachment needs its own --attach option, in the order given.
    for (const QString &file : attachments)
        arguments << QStringLiteral("--attach") << file;
    return arguments;
}

MailResult sendMail(const QString &subject, const QString &body, const QStringList &attachments)
{
    QProcess process;
    // Forwarded channels send xdg-email's output straight to this program's own stdout and stderr.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral("xdg-email"), xdgEmailArguments(subject, body, attachments), QIODevice::ReadOnly);
    MailResult result;
    if (!process.waitForStarted(-1)) {
        result.error = QStringLiteral("xdg-email: ") + process.errorString();
        return result;
    }
    // The mail program may keep xdg-email waiting until its compose window closes.
    process.waitForFinished(-1);
    // A crash leaves no meaningful exit code, so the process error is reported instead.
    if (process.exitStatus() != QProcess::NormalExit) {
        result.error = QStringLiteral("xdg-email: ") + process.errorString();
        return result;
    }
    result.code = process.exitCode();
    qDebug() << "xdg-email exited with" << result.code;
    return result;
}
