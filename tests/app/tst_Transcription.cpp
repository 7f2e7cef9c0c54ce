// Transcription: the template parser, the command built from a template
// without a shell, the tagged notes section, and the dialog end to end with
// stand-in transcribers written by the test.
#include "CommandTemplate.h"
#include "NotesSection.h"
#include "ProgramSettings.h"
#include "StandInProgram.h"
#include "StringTemplateParser.h"
#include "TempDir.h"
#include "XavFixture.h"
#include "dlgTranscribeFile.h"
#include "xavRecording.h"
#include "WidgetLookup.h"
#include "ModalDriver.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <memory>
#include <signal.h>
#include <stdexcept>

namespace {

// Opens the recording at the path and returns its stored notes as a QString.
QString notesOf(const QString &path)
{
    xavRecording recording(path.toStdString());
    return QString::fromStdString(recording.user.notes.get());
}

// The file is flushed so the notes are on disk before a dialog opens the same path.
void setNotes(const QString &path, const QString &notes)
{
    xavRecording recording(path.toStdString());
    recording.user.notes.set(notes.toStdString());
    recording.file.flush();
}

/// The dialog over one recording, with its controls at hand.
struct TranscribeForm {
    // The dialog is shown at once, because statusShown() relies on isVisible, which is false for
    // every widget of an unshown dialog.
    explicit TranscribeForm(const QString &path)
        : dialog(nullptr, path)
    {
        dialog.show();
    }
    QString transcript() { return child<QPlainTextEdit>(dialog, "txtTranscript")->toPlainText(); }
    QString status() { return child<QLabel>(dialog, "lblStatus")->text(); }
    bool statusShown() { return child<QWidget>(dialog, "fraStatus")->isVisible(); }
    QPushButton *button(const char *name) { return child<QPushButton>(dialog, name); }
    QPushButton *save() { return child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Save); }
    // An enabled Stop button is taken as the sign that a transcription is running.
    bool running() { return button("btnStop")->isEnabled(); }
    void transcribe() { QTest::mouseClick(button("btnTranscribe"), Qt::LeftButton); }

    dlgTranscribeFile dialog;
};

} // namespace

class tst_Transcription : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void parserSubstitutes_data();
    void parserSubstitutes();
    void parserRefusesNamesThatDifferInCase();
    void commandKeepsValuesAsOneArgument_data();
    void commandKeepsValuesAsOneArgument();
    void notesSection_data();
    void notesSection();
    void transcriptArrivesAndIsSaved();
    void stopKillsTheUtility();
    void failingUtilityIsReported();
    void missingProgramIsNamed();
    void saveNeverCreatesARecording_data();
    void saveNeverCreatesARecording();
    void stopEndsEveryProcessTheUtilityStarted();

private:
    void useCommand(const QString &commandTemplate);

    // The temporary folder lives for the whole test case; m_folder is its path as a QString.
    std::unique_ptr<testsupport::TempDir> m_dir;
    QString m_folder;
    QString m_recording;
};

void tst_Transcription::initTestCase()
{
    // Test mode sends QStandardPaths to test locations, so the settings file removed in init is
    // not the user's own.
    QStandardPaths::setTestModeEnabled(true);
    m_dir = std::make_unique<testsupport::TempDir>();
    m_folder = QString::fromStdString(m_dir->path().string());
}

void tst_Transcription::init()
{
    // Deleting the settings file before each test restores the default transcribe command, which
    // missingProgramIsNamed relies on.
    QFile::remove(Settings::settingsFilePath());
    // A blank in the name, as recordings folders have.
    m_recording = m_folder + "/LOGGER AUDIO/rec.au";
    QDir().mkpath(m_folder + "/LOGGER AUDIO");
    // Each test starts from a fresh recording at the same path, replacing any notes an earlier
    // test saved into it.
    testsupport::XavFixture().value("CHANNEL", "Line 1").audio(800, 0x7f).writeTo(m_recording.toStdString());
}

void tst_Transcription::useCommand(const QString &commandTemplate)
{
    Settings::Transcription::saveTranscribeUtility(commandTemplate);
}

void tst_Transcription::parserSubstitutes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // A name ends at the first character that is not a letter, digit or underscore, so
    // "$APPDIR\\x" gives "C:/P\\x".
    QTest::newRow("name stops at a backslash") << "$APPDIR\\x" << "C:/P\\x";
    QTest::newRow("two dollars give one") << "a$$b" << "a$b";
    QTest::newRow("dollar at the end is copied") << "cost$" << "cost$";
    // Names are matched without regard to case: "$aufile" finds AUFILE.
    QTest::newRow("lower-case reference") << "$aufile" << "/r/a.au";
    // An unknown name loses its dollar and keeps its text.
    QTest::newRow("unknown name stays without dollar") << "$NOPE x" << "NOPE x";
    QTest::newRow("dollar before a blank is dropped") << "$ x" << " x";
    // The underscore makes the name APPDIR_2, which is unknown, so APPDIR is not substituted.
    QTest::newRow("underscore belongs to the name") << "$APPDIR_2" << "APPDIR_2";
    QTest::newRow("name followed by punctuation") << "[$APPNAME]" << "[Tessmar2]";
    // The value of Loop is inserted as it is; its "$APPDIR" is not substituted again.
    QTest::newRow("values are not parsed again") << "$LOOP" << "$APPDIR";
    QTest::newRow("non-ASCII letters belong to the name") << "$APPDIRé" << "APPDIRé";
}

void tst_Transcription::parserSubstitutes()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const StringTemplateParser parser(
        {{"APPDIR", "C:/P"}, {"AUFILE", "/r/a.au"}, {"APPNAME", "Tessmar2"}, {"Loop", "$APPDIR"}});
    QCOMPARE(parser.parse(text), expected);
}

// Two names that differ only in case count as a duplicate; the constructor throws
// std::runtime_error naming the second one.
void tst_Transcription::parserRefusesNamesThatDifferInCase()
{
    try {
        StringTemplateParser parser({{"APPDIR", "a"}, {"AppDir", "b"}});
        QFAIL("no exception");
    } catch (const std::runtime_error &e) {
        QCOMPARE(QString(e.what()), QString("Duplicate template substitution: AppDir"));
    }
}

void tst_Transcription::commandKeepsValuesAsOneArgument_data()
{
    QTest::addColumn<QString>("commandTemplate");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("expected");
    // The program path is quoted so that it stays a single argument even when $APPDIR holds
    // blanks.
    const QString shipped = "\"$APPDIR/transcribe-aws/transcribe-aws\" --profile default $AUFILE";
    QTest::newRow("shipped template") << shipped << "/rec/a.au"
                                      << QStringList{"/opt/t/transcribe-aws/transcribe-aws", "--profile", "default",
                                             "/rec/a.au"};
    QTest::newRow("blanks in the path") << shipped << "/rec/LOGGER AUDIO/Line 1/a b.au"
                                        << QStringList{"/opt/t/transcribe-aws/transcribe-aws", "--profile",
                                               "default", "/rec/LOGGER AUDIO/Line 1/a b.au"};
    QTest::newRow("quotes in the path") << "tr $AUFILE" << "/rec/say \"hi\" x.au"
                                        << QStringList{"tr", "/rec/say \"hi\" x.au"};
    // A value starting with a dash stays one argument in the position of its reference.
    QTest::newRow("leading dash") << "tr $AUFILE --fast" << "-rf x.au" << QStringList{"tr", "-rf x.au", "--fast"};
    // No shell runs, so semicolons, backticks, $( ), ~ and pipes reach the program as plain text
    // in one argument.
    QTest::newRow("shell syntax is plain text") << "tr $AUFILE" << "a.au; rm -rf ~ `id` $(id) | cat"
                                                << QStringList{"tr", "a.au; rm -rf ~ `id` $(id) | cat"};
    QTest::newRow("quoted reference") << "tr \"--in=$AUFILE\"" << "/a b.au" << QStringList{"tr", "--in=/a b.au"};
    QTest::newRow("quoted blanks in the template") << "\"/opt/my tools/tr\" \"two words\""
                                                   << "/a.au" << QStringList{"/opt/my tools/tr", "two words"};
    // Inside quotes, three quotes in a row give one literal quote: tr """x""" yields the argument
    // "x" with its quotes.
    QTest::newRow("triple quotes give a literal quote") << "tr \"\"\"x\"\"\"" << "/a.au" << QStringList{"tr", "\"x\""};
    // A template of blanks gives an empty program name and no arguments.
    QTest::newRow("empty template") << "   " << "/a.au" << QStringList{""};
}

void tst_Transcription::commandKeepsValuesAsOneArgument()
{
    QFETCH(QString, commandTemplate);
    QFETCH(QString, path);
    QFETCH(QStringList, expected);
    const StringTemplateParser parser({{"APPDIR", "/opt/t"}, {"AUFILE", path}, {"APPNAME", "Tessmar2"}});
    const CommandLine command = buildCommandLine(commandTemplate, parser);
    // The program is put in front of the arguments so one list comparison checks both.
    QCOMPARE(QStringList{command.program} + command.arguments, expected);
}

void tst_Transcription::notesSection_data()
{
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("replaced");
    QTest::addColumn<QString>("extracted");
    // A section is the opening tag, a newline, the text, a newline and the closing tag.
    const QString section = "[transcription]\nhello\n[/transcription]";
    QTest::newRow("empty notes") << "" << "hello" << section << "";
    // Notes without a section keep their text; a newline and the new section are appended.
    QTest::newRow("other text kept") << "call back" << "hello" << "call back\n" + section << "";
    // Replacement keeps what is before and after; extraction returns the raw text between the
    // tags, newlines included.
    QTest::newRow("existing section replaced")
        << "call back\n[transcription]\nold\n[/transcription]\nafter" << "hello"
        << "call back\n" + section + "\nafter" << "\nold\n";
    // Extraction runs from the first opening tag to the last closing tag, so both sections and the
    // text between them become one new section.
    QTest::newRow("first opening to last closing")
        << "[transcription]a[/transcription] mid [transcription]b[/transcription]" << "hello" << section
        << "a[/transcription] mid [transcription]b";
    // Backslash, dollar and percent sequences and an unfinished closing tag are inserted
    // unchanged.
    QTest::newRow("transcript taken literally")
        << "[transcription]\nx\n[/transcription]" << "\\1 $1 %1 [/transcription"
        << "[transcription]\n\\1 $1 %1 [/transcription\n[/transcription]" << "\nx\n";
    // Tags in another case are not found, so a new section is appended after them.
    QTest::newRow("tags are case-sensitive")
        << "[Transcription]x[/Transcription]" << "hello" << "[Transcription]x[/Transcription]\n" + section << "";
}

void tst_Transcription::notesSection()
{
    QFETCH(QString, notes);
    QFETCH(QString, text);
    QFETCH(QString, replaced);
    QFETCH(QString, extracted);
    QCOMPARE(extractNotesSection("transcription", notes), extracted);
    QCOMPARE(replaceNotesSection("transcription", notes, text), replaced);
    // Extracting from the replaced notes gives the text back, up to surrounding whitespace.
    QCOMPARE(extractNotesSection("transcription", replaced).trimmed(), text.trimmed());
}

void tst_Transcription::transcriptArrivesAndIsSaved()
{
    // Prints the first words, waits until the test lets it go on, prints the rest.
    const QString tool = m_folder + "/my tools/fake transcriber";
    // The blank in the folder name checks that the program path is kept as one argument.
    QDir().mkpath(m_folder + "/my tools");
    const QString go = m_folder + "/go";
    // The script writes its arguments one per line to a file, prints part of the transcript,
    // writes a line to stderr and waits for the go file before printing the rest.
    writeStandInProgram(tool, "printf '%s\\n' \"$@\" > \"" + m_folder.toUtf8() + "/args\"\n"
                              "printf 'Hello, '\n"
                              "echo 'model loaded' >&2\n"
                              "while [ ! -e \"" + go.toUtf8() + "\" ]; do sleep 0.02; done\n"
                              "printf 'caller \\342\\202\\254 here'\n");
    // The path is quoted because of its blank.
    useCommand("\"" + tool + "\" --lang en $AUFILE");
    setNotes(m_recording, "Call back on Monday");

    TranscribeForm form(m_recording);
    QVERIFY(!form.statusShown());
    QVERIFY(!form.save()->isEnabled());
    form.transcribe();
    // QTRY_COMPARE runs the event loop until the first output has been read into the transcript.
    QTRY_COMPARE(form.transcript(), QString("Hello, "));
    QVERIFY(form.running());
    // The stderr line is not shown while the run goes on, neither in the transcript nor in the
    // status.
    QCOMPARE(form.status(), QString("Processing..."));
    QVERIFY(!form.save()->isEnabled());
    // Creating the go file lets the script finish.
    QFile(go).open(QIODevice::WriteOnly);
    QTRY_COMPARE(form.status(), QString("Done."));
    QCOMPARE(form.transcript(), QString("Hello, caller € here"));
    // Save is enabled only after the process has ended successfully.
    QTRY_VERIFY(form.save()->isEnabled());
    QFile args(m_folder + "/args");
    QVERIFY(args.open(QIODevice::ReadOnly));
    // Each template word and the recording path arrive as separate arguments, the path with its
    // blank intact.
    QCOMPARE(QString::fromUtf8(args.readAll()), "--lang\nen\n" + m_recording + "\n");

    QTest::mouseClick(form.save(), Qt::LeftButton);
    QCOMPARE(form.dialog.result(), int(QDialog::Accepted));
    // The existing notes are kept and the section is appended after a newline.
    QCOMPARE(notesOf(m_recording),
        QString("Call back on Monday\n[transcription]\nHello, caller € here\n[/transcription]"));

    // Reopened, the dialog shows the stored transcript; a corrected transcript replaces only the section.
    TranscribeForm again(m_recording);
    // A reopened dialog takes its transcript from the section in the notes.
    QCOMPARE(again.transcript(), QString("Hello, caller € here"));
    // The go file still exists, so this run finishes without waiting.
    again.transcribe();
    QTRY_VERIFY(again.save()->isEnabled());
    // An edit made by hand replaces the transcript that is saved.
    child<QPlainTextEdit>(again.dialog, "txtTranscript")->setPlainText("Hello, caller here");
    QTest::mouseClick(again.save(), Qt::LeftButton);
    QCOMPARE(notesOf(m_recording),
        QString("Call back on Monday\n[transcription]\nHello, caller here\n[/transcription]"));
}

void tst_Transcription::stopKillsTheUtility()
{
    const QString tool = m_folder + "/slow";
    // The script writes its own pid, prints some output, then exec replaces it with sleep under
    // the same pid.
    writeStandInProgram(tool, "echo $$ > \"" + m_folder.toUtf8() + "/pid\"\nprintf 'partial'\nexec sleep 60\n");
    useCommand(tool + " $AUFILE");
    TranscribeForm form(m_recording);
    form.transcribe();
    QTRY_COMPARE(form.transcript(), QString("partial"));
    QTRY_VERIFY(form.running());
    QVERIFY(!form.button("btnTranscribe")->isEnabled());
    QTest::mouseClick(form.button("btnStop"), Qt::LeftButton);
    // Stopping reports an abnormal termination, keeps the partial text and leaves Save disabled.
    QTRY_COMPARE(form.status(), QString("Abnormal program termination"));
    QTRY_VERIFY(!form.running());
    QVERIFY(!form.save()->isEnabled());
    QCOMPARE(form.transcript(), QString("partial"));
    QFile pidFile(m_folder + "/pid");
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const QByteArray pid = pidFile.readAll().trimmed();
    // The /proc entry is gone once the process has ended and been collected.
    QTRY_VERIFY(!QFile::exists("/proc/" + QString::fromLatin1(pid) + "/cmdline"));
}

void tst_Transcription::failingUtilityIsReported()
{
    const QString tool = m_folder + "/failing";
    // The script prints some output, writes to stderr and exits with code 3.
    writeStandInProgram(tool, "printf 'some words'\necho 'no credentials found' >&2\nexit 3\n");
    useCommand(tool + " $AUFILE");
    {
        TranscribeForm form(m_recording);
        form.transcribe();
        // The status shows the exit code and the stderr text; the transcript holds stdout only,
        // and Save stays disabled.
        QTRY_COMPARE(form.status(), QString("Done. Exit code: 3.\nno credentials found"));
        QCOMPARE(form.transcript(), QString("some words"));
        QTRY_VERIFY(!form.running());
        QVERIFY(!form.save()->isEnabled());
    }
    // With stderr dumping on, the stderr text is appended to the transcript between markers.
    Settings::Transcription::saveDumpSTDERR(true);
    TranscribeForm form(m_recording);
    form.transcribe();
    QTRY_VERIFY(form.status().startsWith("Done. Exit code: 3."));
    QCOMPARE(form.transcript(),
        QString("some words\n----- ERROR BEGIN -----\nno credentials found\n\n-----  ERROR END  -----\n"));
}

void tst_Transcription::missingProgramIsNamed()
{
    // The shipped default names a program a fresh machine does not have.
    TranscribeForm form(m_recording);
    form.transcribe();
    // The status names the program with $APPDIR expanded to the application's folder.
    QVERIFY(form.statusShown());
    QCOMPARE(form.status(),
        QString("Can't find the program \"%1/transcribe-aws/transcribe-aws\". Please check the command in "
                "Preferences.")
            .arg(QCoreApplication::applicationDirPath()));
    QVERIFY(!form.running());
    QVERIFY(!form.save()->isEnabled());

    // A file that is there but cannot be run.
    const QString notRunnable = m_folder + "/not-runnable";
    // An empty file without execute permission gives the same message as a missing program.
    QFile(notRunnable).open(QIODevice::WriteOnly);
    useCommand(notRunnable + " $AUFILE");
    // The same form picks up the new command, so it is read from the settings at each
    // transcription.
    form.transcribe();
    QCOMPARE(form.status(),
        QString("Can't find the program \"%1\". Please check the command in Preferences.").arg(notRunnable));
}

void tst_Transcription::saveNeverCreatesARecording_data()
{
    QTest::addColumn<bool>("deleteRecording");
    QTest::addColumn<QString>("fieldBeforeTranscribe");
    QTest::addColumn<QString>("fieldAfterTranscribe");
    QTest::addColumn<QString>("gone");
    const QString elsewhere = "/elsewhere.au";
    // In the first two rows the save target is gone, because it was deleted or never existed; in
    // the third the field changes only after the run.
    QTest::newRow("recording deleted meanwhile") << true << QString() << QString() << QString();
    QTest::newRow("field names no file when transcribed") << false << elsewhere << QString() << elsewhere;
    QTest::newRow("field changed after transcribing") << false << QString() << elsewhere << QString();
}

void tst_Transcription::saveNeverCreatesARecording()
{
    QFETCH(bool, deleteRecording);
    QFETCH(QString, fieldBeforeTranscribe);
    QFETCH(QString, fieldAfterTranscribe);
    QFETCH(QString, gone);
    const QString elsewhere = m_folder + "/elsewhere.au";
    // The file is removed first, so its presence after saving would show that saving created it.
    QFile::remove(elsewhere);
    const QString tool = m_folder + "/words";
    writeStandInProgram(tool, "printf 'some words'\n");
    useCommand(tool + " $AUFILE");

    QString seen;
    // Keeps the title and text of the last message box and accepts it.
    ModalDriver driver([&seen](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            seen = box->windowTitle() + "|" + box->text();
            box->accept();
        }
    });
    TranscribeForm form(m_recording);
    auto *field = child<QLineEdit>(form.dialog, "linFileName");
    if (!fieldBeforeTranscribe.isEmpty())
        field->setText(m_folder + fieldBeforeTranscribe);
    form.transcribe();
    QTRY_VERIFY(form.save()->isEnabled());
    if (!fieldAfterTranscribe.isEmpty())
        field->setText(m_folder + fieldAfterTranscribe);
    if (deleteRecording)
        QVERIFY(QFile::remove(m_recording));
    QTest::mouseClick(form.save(), Qt::LeftButton);
    // In every row, saving must not create the file the field named.
    QVERIFY(!QFile::exists(elsewhere));

    if (deleteRecording || !gone.isEmpty()) {
        const QString path = deleteRecording ? m_recording : m_folder + gone;
        // The error names the missing path; the dialog stays open and keeps the transcript.
        QCOMPARE(seen, "Error|Can't save the transcript:\n\nThe recording no longer exists: " + path);
        QVERIFY(!QFile::exists(path));
        QVERIFY(form.dialog.isVisible());
        QCOMPARE(form.dialog.result(), int(QDialog::Rejected));
        QCOMPARE(form.transcript(), QString("some words"));
    } else {
        // Saved into the recording that was transcribed.
        QCOMPARE(seen, QString());
        QCOMPARE(form.dialog.result(), int(QDialog::Accepted));
        QCOMPARE(notesOf(m_recording), QString("[transcription]\nsome words\n[/transcription]"));
    }
}

void tst_Transcription::stopEndsEveryProcessTheUtilityStarted()
{
    // A wrapper script with two helpers of its own: one ends on SIGTERM, the
    // other ignores it and must be killed.
    const QString tool = m_folder + "/wrapper";
    const QByteArray folder = m_folder.toUtf8();
    // The script starts a background sleep and records its pid, then starts a shell that ignores
    // TERM, records its own pid and loops; it prints and waits for both.
    writeStandInProgram(tool,
        "sleep 60 &\necho $! > \"" + folder
            + "/child\"\n"
              "sh -c 'trap \"\" TERM; echo $$ > \""
            + folder
            + "/stubborn\"; "
              "while :; do sleep 0.1; done' &\n"
              "printf 'started'\nwait\n");
    // Old pid files are removed so that the waits below only see this run's processes.
    QFile::remove(m_folder + "/child");
    QFile::remove(m_folder + "/stubborn");
    useCommand(tool + " $AUFILE");
    TranscribeForm form(m_recording);
    form.transcribe();
    QTRY_COMPARE(form.transcript(), QString("started"));
    // The file is created before the pid is written into it, so its size is checked too.
    QTRY_VERIFY(QFile::exists(m_folder + "/stubborn") && QFile(m_folder + "/stubborn").size() > 0);
    const auto pidIn = [this](const char *name) {
        QFile file(m_folder + "/" + name);
        file.open(QIODevice::ReadOnly);
        // toInt gives 0 for a missing or unreadable file, which the check for positive pids
        // catches.
        return file.readAll().trimmed().toInt();
    };
    const int child = pidIn("child");
    const int stubborn = pidIn("stubborn");
    QVERIFY(child > 0 && stubborn > 0);
    const auto alive = [](int pid) {
        // A zombie has ended: only its parent has not collected it yet.
        QFile status("/proc/" + QString::number(pid) + "/stat");
        // In /proc/<pid>/stat the state letter follows the closing parenthesis of the command
        // name.
        return status.open(QIODevice::ReadOnly) && !status.readAll().contains(") Z ");
    };
    // Nothing is left behind should the test fail.
    const auto cleanup = qScopeGuard([&] {
        for (int pid : { child, stubborn }) {
            if (alive(pid))
                ::kill(pid, SIGKILL);
        }
    });
    QVERIFY(alive(child) && alive(stubborn));

    QTest::mouseClick(form.button("btnStop"), Qt::LeftButton);
    QTRY_VERIFY(!form.running());
    // Each helper has up to 10 seconds to end after Stop.
    QTRY_VERIFY_WITH_TIMEOUT(!alive(child), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!alive(stubborn), 10000);
    QCOMPARE(form.status(), QString("Abnormal program termination"));
}

QTEST_MAIN(tst_Transcription)
#include "tst_Transcription.moc"
