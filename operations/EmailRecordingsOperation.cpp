/*
 * Loads and saves the e-mail settings, and sends recordings as the attachments of one message.
 * perform checks every file first and only then calls sendMail, so a missing file stops everything
 * before the mail program is involved. Success sets no result. A failure sets one that includes
 * the mail program's error when it gives one.
 */
#include "EmailRecordingsOperation.h"
#include "LocalPath.h"

#include "MailHandOff.h"
#include "ProgramSettings.h"

#include <QCoreApplication>
#include <QFileInfo>

EmailSettings EmailSettings::load()
{
    return {Settings::Email::readMessageSubject(), Settings::Email::readMessageBody()};
}

void EmailSettings::save() const
{
    Settings::Email::saveMessageSubject(messageSubject);
    Settings::Email::saveMessageBody(messageBody);
}

EmailRecordingsOperation::EmailRecordingsOperation(std::vector<RecordingInfoPtr> recordings, EmailSettings settings)
    : m_recordings(std::move(recordings))
    , m_settings(std::move(settings))
{
}

QString EmailRecordingsOperation::title() const
{
    return QCoreApplication::translate("EmailRecordingsOperation", "Sending recordings via e-mail...");
}

void EmailRecordingsOperation::perform()
{
    QStringList attachments;
    for (const RecordingInfoPtr &recording : m_recordings) {
        QString path = recording->path;
        // Every doubled slash is collapsed before the existence check, so "/rec//a.au" becomes
        // "/rec/a.au", and the collapsed path is the one attached.
        path.replace(QStringLiteral("//"), QStringLiteral("/"));
        if (!localpath::exists(path)) {
            setResult(false, QCoreApplication::translate("EmailRecordingsOperation",
                                 "Can't send the e-mail!\nFile not found:\n\n")
                    + path);
            return;
        }
        attachments << path;
    }
    const MailResult result = sendMail(m_settings.messageSubject, m_settings.messageBody, attachments);
    if (!result.succeeded()) {
        QString text = QCoreApplication::translate("EmailRecordingsOperation", "Can't hand the message to the mail program");
        // An empty error leaves just the headline.
        if (!result.error.isEmpty())
            text += QStringLiteral("\n\n") + result.error;
        setResult(false, text);
    }
}
