// The e-mail hand-off through a stand-in xdg-email on PATH that records its
// arguments: attachments in order, the settings' subject and body, a missing
// file, and a mail program that does not take the message. Then through the
// system's own xdg-email up to the mail client it starts.
#include "EmailRecordingsOperation.h"
#include "ProgramSettings.h"
#include "StandInProgram.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

// Only the path is filled in; these tests vary nothing else of the record.
RecordingInfoPtr recordingAt(const QString &path)
{
    auto record = std::make_shared<RecordingInfo>();
    record->path = path;
    return record;
}

} // namespace

class tst_EmailRecordings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void attachesEveryRecording();
    void emptySettingsGiveEmptySubjectAndBody();
    void missingFileStartsNoMessage();
    void refusedMessageFails_data();
    void refusedMessageFails();
    void missingMailHandOffIsReported();
    void settingsRoundTrip();
    void systemMailHandOffReachesTheMailClient_data();
    void systemMailHandOffReachesTheMailClient();

private:
    QString file(const QString &name) const { return m_folder + "/" + name; }
    /// The arguments the stand-in was called with; empty when it was not called.
    QStringList recordedArguments() const;

    std::unique_ptr<testsupport::TempDir> m_dir;
    QString m_folder;
};

// This writes a shell script as bin/xdg-email. The script writes each argument, each followed by a
// NUL byte, to "args", then exits with STAND_IN_EXIT, or 0 when that is unset. Putting bin first
// on PATH makes the operation find this script before any system copy.
void tst_EmailRecordings::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    m_dir = std::make_unique<testsupport::TempDir>();
    m_folder = QString::fromStdString(m_dir->path().string());
    QDir().mkpath(file("bin"));
    QDir().mkpath(file("Line 1/20240131"));
    writeStandInProgram(file("bin/xdg-email"),
        "printf '%s\\0' \"$@\" > \"" + file("args").toUtf8() + "\"\nexit ${STAND_IN_EXIT:-0}\n");
    qputenv("PATH", file("bin").toUtf8() + ":" + qgetenv("PATH"));
    // Opening WriteOnly creates two empty recordings. Each temporary QFile closes as it is
    // destroyed.
    for (const char *name : {"Line 1/20240131/141516ua.au", "Line 1/20240131/150000ub.au"})
        QFile(file(name)).open(QIODevice::WriteOnly);
}

// Each test starts with no settings file and no "args" file, so a missing "args" means the script
// was not called. The exit code is back to 0.
void tst_EmailRecordings::init()
{
    QFile::remove(Settings::settingsFilePath());
    QFile::remove(file("args"));
    qunsetenv("STAND_IN_EXIT");
}

// NUL separators keep arguments that hold newlines, quotes or spaces whole. Example: "a\0b\0"
// splits into ["a", "b", ""], and dropping the last item gives ["a", "b"].
QStringList tst_EmailRecordings::recordedArguments() const
{
    QFile args(file("args"));
    // With no "args" file the script never ran, and the empty list says so.
    if (!args.open(QIODevice::ReadOnly))
        return {};
    QStringList list = QString::fromUtf8(args.readAll()).split(QChar(0));
    list.removeLast(); // after the last terminator
    return list;
}

void tst_EmailRecordings::attachesEveryRecording()
{
    // A doubled separator in a path is attached collapsed.
    const QString first = file("Line 1/20240131/141516ua.au");
    const QString second = file("Line 1/20240131//150000ub.au");
    EmailRecordingsOperation operation({recordingAt(first), recordingAt(second)},
        EmailSettings{"Calls of \"today\"", "Hello,\nthe calls.\n-- \n$HOME `id`"});
    QCOMPARE(operation.title(), QString("Sending recordings via e-mail..."));
    QCOMPARE(operation.progressMaximum(), 100000000);
    QVERIFY(operation.isAbortable());
    operation.perform();
    QVERIFY2(operation.succeeded(), qPrintable(operation.errorText()));
    // The expected order is subject, then body, then one --attach per record in the order the
    // records were given.
    QCOMPARE(recordedArguments(),
        (QStringList{"--subject", "Calls of \"today\"", "--body", "Hello,\nthe calls.\n-- \n$HOME `id`", "--attach",
            first, "--attach", file("Line 1/20240131/150000ub.au")}));
}

void tst_EmailRecordings::emptySettingsGiveEmptySubjectAndBody()
{
    // init removed the settings file, so load gives an empty subject and body.
    const EmailSettings settings = EmailSettings::load();
    EmailRecordingsOperation operation({recordingAt(file("Line 1/20240131/141516ua.au"))}, settings);
    operation.perform();
    QVERIFY(operation.succeeded());
    // xdg-email refuses an empty --subject or --body: they are left out.
    QCOMPARE(recordedArguments(), (QStringList { "--attach", file("Line 1/20240131/141516ua.au") }));
}

void tst_EmailRecordings::missingFileStartsNoMessage()
{
    const QString missing = file("Line 1/20240131/gone.au");
    EmailRecordingsOperation operation(
        {recordingAt(file("Line 1/20240131/141516ua.au")), recordingAt(missing)}, EmailSettings{});
    operation.perform();
    QVERIFY(!operation.succeeded());
    QCOMPARE(operation.errorText(), "Can't send the e-mail!\nFile not found:\n\n" + missing);
    // A missing attachment is found before xdg-email is called, so no "args" file appears.
    QVERIFY(!QFile::exists(file("args")));
}

void tst_EmailRecordings::refusedMessageFails_data()
{
    QTest::addColumn<QByteArray>("exitCode");
    // Exit 3 and any other non-zero code both give the same short message, without the extra
    // detail of the not-found case.
    QTest::newRow("no mail program (exit 3)") << QByteArray("3");
    QTest::newRow("any other code") << QByteArray("1");
}

void tst_EmailRecordings::refusedMessageFails()
{
    QFETCH(QByteArray, exitCode);
    qputenv("STAND_IN_EXIT", exitCode);
    EmailRecordingsOperation operation({recordingAt(file("Line 1/20240131/141516ua.au"))}, EmailSettings{});
    operation.perform();
    QVERIFY(!operation.succeeded());
    QCOMPARE(operation.errorText(), QString("Can't hand the message to the mail program"));
    // "args" exists, so the script ran before the failure was reported.
    QVERIFY(!recordedArguments().isEmpty());
}

void tst_EmailRecordings::missingMailHandOffIsReported()
{
    const QByteArray path = qgetenv("PATH");
    // PATH names a folder without xdg-email. It is restored right after perform, before any check
    // that could end the test early.
    qputenv("PATH", file("Line 1").toUtf8());
    EmailRecordingsOperation operation({recordingAt(file("Line 1/20240131/141516ua.au"))}, EmailSettings{});
    operation.perform();
    qputenv("PATH", path);
    QVERIFY(!operation.succeeded());
    QCOMPARE(operation.errorText(),
        QString("Can't hand the message to the mail program\n\nxdg-email was not found; it comes with the "
                "xdg-utils package."));
}

void tst_EmailRecordings::settingsRoundTrip()
{
    // The saved values are read back through Settings::Email and through EmailSettings::load.
    EmailSettings{"Subject", "Body\nline"}.save();
    QCOMPARE(Settings::Email::readMessageSubject(), QString("Subject"));
    const EmailSettings loaded = EmailSettings::load();
    QCOMPARE(loaded.messageSubject, QString("Subject"));
    QCOMPARE(loaded.messageBody, QString("Body\nline"));
}

void tst_EmailRecordings::systemMailHandOffReachesTheMailClient_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("fields");
    // Every row expects the attachment as its last field.
    const QString attach = "attach=" + file("Line 1/20240131/141516ua.au");
    QTest::newRow("default (empty) texts") << QString() << QString() << QStringList { attach };
    QTest::newRow("subject and body")
        << "Calls of today"
        << "Hello,\nthe calls & more"
        << QStringList { "subject=Calls of today", "body=Hello,\r\nthe calls & more", attach };
    QTest::newRow("subject only") << "Calls" << QString() << QStringList { "subject=Calls", attach };
}

void tst_EmailRecordings::systemMailHandOffReachesTheMailClient()
{
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(QStringList, fields);
    // The search covers only /usr/bin and /bin, so the script in the test's bin folder is never
    // picked.
    const QString system = QStandardPaths::findExecutable("xdg-email", { "/usr/bin", "/bin" });
    if (system.isEmpty())
        QFAIL("xdg-email is missing: install the xdg-utils package (scripts/deps.sh lists it for the tests)");
    // xdg-email hands the message to the client named in MAILER; the stand-in
    // client records the mailto address it is given.
    writeStandInProgram(
        file("bin/mail-client"), "printf '%s' \"$1\" > \"" + file("mailto").toUtf8() + "\"\n");
    QFile::remove(file("mailto"));
    const QByteArray path = qgetenv("PATH");
    // PATH is narrowed to the system folders and restored right after perform, before the checks.
    qputenv("PATH", "/usr/bin:/bin");
    qputenv("MAILER", file("bin/mail-client").toUtf8());
    EmailRecordingsOperation operation(
        { recordingAt(file("Line 1/20240131/141516ua.au")) }, EmailSettings { subject, body });
    operation.perform();
    qputenv("PATH", path);
    qunsetenv("MAILER");
    QVERIFY2(operation.succeeded(), qPrintable(operation.errorText()));

    QFile mailto(file("mailto"));
    QVERIFY2(mailto.open(QIODevice::ReadOnly), "the mail client was not started");
    const QString address = QString::fromUtf8(mailto.readAll());
    // The address must begin with the 8 characters "mailto:?", which mid(8) drops. Each
    // "&"-separated field is percent-decoded and compared in order; for example, "subject=Calls"
    // stays as it is.
    QVERIFY2(address.startsWith("mailto:?"), qPrintable(address));
    QStringList decoded;
    for (const QString &field : address.mid(8).split('&'))
        decoded << QUrl::fromPercentEncoding(field.toUtf8());
    QCOMPARE(decoded, fields);
}

QTEST_GUILESS_MAIN(tst_EmailRecordings)
#include "tst_EmailRecordings.moc"
