#pragma once

#include <QString>
#include <QStringList>

/// Hands a new message to the desktop's mail program through xdg-email,
/// which opens its compose window; the user adds the recipients and sends.

/// The arguments for xdg-email: "--subject" and "--body" unless their text is
/// empty, then one "--attach" per file in order. No recipients.
QStringList xdgEmailArguments(const QString &subject, const QString &body, const QStringList &attachments);

struct MailResult {
    /// xdg-email's exit code; -1 when it could not be started or did not exit normally.
    int code = -1;
    /// Why it could not be started or ended abnormally; empty otherwise.
    QString error;

    bool succeeded() const { return code == 0; }
};

/// Runs xdg-email (found on PATH, no shell) and waits until it ends.
/// Any thread; blocks the caller.
MailResult sendMail(const QString &subject, const QString &body, const QStringList &attachments);
