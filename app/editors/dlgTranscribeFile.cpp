#include "dlgTranscribeFile.h"

#include "ui_dlgTranscribeFile.h"

#include "CommandTemplate.h"
#include "LocalPath.h"
#include "NotesSection.h"
#include "ProgramSettings.h"
#include "StringTemplateParser.h"
#include "xavRecording.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QMovie>
#include <QPushButton>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

constexpr int kTimerIntervalMs = 500;
constexpr qsizetype kErrorTailLength = 4000;

constexpr int kGroupKillDelayMs = 2000;

QString notesOf(const QString &path)
{
    xavRecording recording(localpath::toBytes(path), xavRecording::missingFile::refuse);
    recording.file.requireExisting();
    return QString::fromStdString(recording.user.notes.get());
}

/// Sends `signal` to every process of the group that `leader` leads; to the
/// leader alone while it has not made its group yet.
void signalGroup(qint64 leader, int signal)
{
    if (leader <= 0)
        return;
    if (::kill(-pid_t(leader), signal) != 0 && errno == ESRCH)
        ::kill(pid_t(leader), signal);
}

/// The last non-empty line of a program's diagnostics.
QString lastLine(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = it->trimmed();
        if (!line.isEmpty())
            return line;
    }
    return {};
}

} // namespace

dlgTranscribeFile::dlgTranscribeFile(QWidget *parent, const QString &path)
    : QDialog(parent)
    , m_utility(new QProcess(this))
    , m_uitimer(new QTimer(this))
    , ui(std::make_unique<Ui::dlgTranscribeFile>())
    , m_outputDecoder(QStringDecoder::Utf8)
    , m_transcribedPath(path)
{
    m_utility->setObjectName(QStringLiteral("utility"));
    m_uitimer->setObjectName(QStringLiteral("uitimer"));
    // The utility leads a process group of its own, so that Stop also ends
    // what a wrapper script started.
    m_utility->setChildProcessModifier([] { ::setpgid(0, 0); });
    m_groupKill.setSingleShot(true);
    m_groupKill.setInterval(kGroupKillDelayMs);
    connect(&m_groupKill, &QTimer::timeout, this, [this] {
        signalGroup(m_stoppedGroup, SIGKILL);
        m_stoppedGroup = 0;
    });
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    ui->linFileName->setText(path);
    ui->txtTranscript->setPlainText(extractNotesSection(QLatin1String(kNotesTag), notesOf(path)).trimmed());
    ui->txtTranscript->setReadOnly(true);

    m_spin = new QMovie(QStringLiteral(":/icons/loading.gif"), QByteArray(), this);
    ui->lblSpin->setMovie(m_spin);
    m_spin->start();
    ui->fraStatus->hide();

    m_uitimer->setInterval(kTimerIntervalMs);
    m_uitimer->start();
    on_uitimer_timeout();
}

dlgTranscribeFile::~dlgTranscribeFile()
{
    // The process dies with the dialog; its last signals must not reach a
    // half-destroyed dialog.
    m_uitimer->stop();
    m_utility->disconnect(this);
    if (m_groupKill.isActive())
        signalGroup(m_stoppedGroup, SIGKILL);
    if (m_utility->state() != QProcess::NotRunning) {
        signalGroup(m_utility->processId(), SIGKILL);
        m_utility->waitForFinished();
    }
}

QString dlgTranscribeFile::savedPath() const
{
    return m_transcribedPath;
}

void dlgTranscribeFile::on_btnTranscribe_clicked()
{
    ui->txtTranscript->clear();
    m_outputDecoder.resetState();
    m_errorTail.clear();
    m_transcriptReady = false;
    m_utility->setReadChannel(QProcess::StandardOutput);
    m_utility->setProcessChannelMode(QProcess::SeparateChannels);
    m_dumpStderr = Settings::Transcription::readDumpSTDERR();

    // The transcript belongs to the recording it was made of, whatever the
    // field says by the time it is saved.
    m_transcribedPath = ui->linFileName->text();
    // The file's path is one argument as it is: the template was split first.
    const StringTemplateParser parser({
        { QStringLiteral("APPDIR"), QCoreApplication::applicationDirPath() },
        { QStringLiteral("AUFILE"), m_transcribedPath },
        { QStringLiteral("APPNAME"), QStringLiteral("Tessmar2") },
    });
    const CommandLine command = buildCommandLine(Settings::Transcription::readTranscribeUtility(), parser);
    // The shipped commands name programs that are installed separately; say
    // which one is missing rather than a bare start failure.
    if (findProgram(command.program).isEmpty()) {
        const QString program = command.program.isEmpty() ? tr("(no command)") : command.program;
        showStatus(tr("Can't find the program \"%1\". Please check the command in Preferences.").arg(program),
            false);
        on_uitimer_timeout();
        return;
    }
    m_utility->start(command.program, command.arguments, QIODevice::ReadWrite);
    // A utility that reads its input sees the end of it at once instead of waiting forever.
    m_utility->closeWriteChannel();
    ui->txtTranscript->setReadOnly(false);
    on_uitimer_timeout();
}

void dlgTranscribeFile::on_btnStop_clicked()
{
    // Asked to end first; whatever of the group is still there 2 s later is killed.
    const qint64 leader = m_utility->processId();
    if (leader <= 0)
        return;
    if (m_groupKill.isActive())
        signalGroup(m_stoppedGroup, SIGKILL);
    m_stoppedGroup = leader;
    signalGroup(leader, SIGTERM);
    m_groupKill.start();
}

void dlgTranscribeFile::on_uitimer_timeout()
{
    const bool running = m_utility->state() != QProcess::NotRunning;
    ui->buttonBox->button(QDialogButtonBox::Save)->setEnabled(m_transcriptReady);
    ui->btnStop->setEnabled(running);
    ui->btnTranscribe->setEnabled(!running);
    ui->buttonBox->setEnabled(!running);
    ui->txtTranscript->setEnabled(!running);
}

void dlgTranscribeFile::on_buttonBox_clicked(QAbstractButton *button)
{
    switch (ui->buttonBox->standardButton(button)) {
    case QDialogButtonBox::Save:
        save();
        break;
    case QDialogButtonBox::Close:
        reject();
        break;
    default:
        break;
    }
}

void dlgTranscribeFile::save()
{
    // A failed write keeps the dialog open, so the transcript is not lost.
    try {
        // Only into the recording that was transcribed, and only while it exists.
        xavRecording recording(localpath::toBytes(m_transcribedPath), xavRecording::missingFile::refuse);
        recording.file.requireExisting();
        const QString notes = QString::fromStdString(recording.user.notes.get());
        const QString updated
            = replaceNotesSection(QLatin1String(kNotesTag), notes, ui->txtTranscript->toPlainText());
        recording.user.notes.set(updated.toStdString());
        recording.file.flush();
    } catch (const std::exception &e) {
        QMessageBox::critical(this, tr("Error"), tr("Can't save the transcript:\n\n%1").arg(QString::fromLocal8Bit(e.what())));
        return;
    }
    accept();
}

void dlgTranscribeFile::showStatus(const QString &text, bool busy)
{
    ui->lblSpin->setVisible(busy);
    ui->lblStatus->setText(text);
    ui->fraStatus->show();
}

void dlgTranscribeFile::on_utility_started()
{
    showStatus(tr("Processing..."), true);
}

void dlgTranscribeFile::on_utility_readyReadStandardOutput()
{
    const QString text = m_outputDecoder.decode(m_utility->readAllStandardOutput());
    QTextCursor cursor(ui->txtTranscript->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    showStatus(tr("Processing..."), true);
}

void dlgTranscribeFile::on_utility_readyReadStandardError()
{
    const QString text = QString::fromUtf8(m_utility->readAllStandardError());
    m_errorTail = (m_errorTail + text).right(kErrorTailLength);
    if (m_dumpStderr)
        ui->txtTranscript->appendPlainText(
            QStringLiteral("----- ERROR BEGIN -----\n") + text + QStringLiteral("\n-----  ERROR END  -----\n"));
}

void dlgTranscribeFile::on_utility_errorOccurred(QProcess::ProcessError error)
{
    QString text = tr("Can't run the program. Please check the command in Preferences.");
    if (error == QProcess::FailedToStart)
        text += QLatin1Char('\n') + m_utility->errorString();
    showStatus(text, false);
    m_transcriptReady = false;
}

void dlgTranscribeFile::on_utility_finished(int exitCode, QProcess::ExitStatus exitStatus)
{
    QString text;
    if (exitStatus != QProcess::NormalExit) {
        text = tr("Abnormal program termination");
    } else {
        text = tr("Done.");
        if (exitCode != 0) {
            text += tr(" Exit code: %1.").arg(exitCode);
            // Why it failed, even when its diagnostics are not copied into the transcript.
            const QString reason = lastLine(m_errorTail);
            if (!reason.isEmpty())
                text += QLatin1Char('\n') + reason;
        }
    }
    showStatus(text, false);
    m_transcriptReady = exitStatus == QProcess::NormalExit && exitCode == 0;
    on_uitimer_timeout();
}
