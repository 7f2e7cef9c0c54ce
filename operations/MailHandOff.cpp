#include "MailHandOff.h"

#include <QDebug>
#include <QProcess>
#include <QStandardPaths>

QStringList xdgEmailArguments(const QString &subject, const QString &body, const QStringList &attachments)
{
    // xdg-email refuses an option with an empty text (exit 1), and both texts
    // are empty by default: an empty one is left out.
    QStringList arguments;
    if (!subject.isEmpty())
        arguments << QStringLiteral("--subject") << subject;
    if (!body.isEmpty())
        arguments << QStringLiteral("--body") << body;
    for (const QString &file : attachments)
        arguments << QStringLiteral("--attach") << file;
    return arguments;
}

MailResult sendMail(const QString &subject, const QString &body, const QStringList &attachments)
{
    MailResult result;
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty()) {
        result.error = QStringLiteral("xdg-email was not found; it comes with the xdg-utils package.");
        return result;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral("xdg-email"), xdgEmailArguments(subject, body, attachments), QIODevice::ReadOnly);
    if (!process.waitForStarted(-1)) {
        result.error = QStringLiteral("xdg-email: ") + process.errorString();
        return result;
    }
    // The mail program may keep xdg-email waiting until its compose window closes.
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit) {
        result.error = QStringLiteral("xdg-email: ") + process.errorString();
        return result;
    }
    result.code = process.exitCode();
    qDebug() << "xdg-email exited with" << result.code;
    return result;
}
