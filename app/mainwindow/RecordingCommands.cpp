/*
 * Runs the window's commands on recordings: analysis, sound editor, file-manager view, header
 * editing, transcription, e-mail, export, copy and append. Commands on a group of recordings get
 * their list from selectedOrCheckedRecords. Single-record commands come in two forms: one takes
 * the first selected record, the other the table's current record. After a dialog that may change
 * files, reread asks ScanSession to read those paths again and shows one message per failure.
 * Copy, append and e-mail pass a shared operation object to runRecordingsOperation. m_timeFormat24
 * is called each time a header is edited, so the editor sees the current time format.
 */
#include "RecordingCommands.h"

#include "ConcatenateRecordingsOperation.h"
#include "CopyRecordingsOperation.h"
#include "EmailRecordingsOperation.h"
#include "FileManager.h"
#include "LocalPath.h"
#include "ProgramSettings.h"
#include "RecordingsForOperation.h"
#include "RecordingsTableWidgetManager.h"
#include "RunRecordingsOperation.h"
#include "ScanSession.h"
#include "TimestampAudioSettings.h"
#include "dlgAppendAndTimestampSettings.h"
#include "dlgCallAnalysis.h"
#include "dlgCopyAndTimestampSettings.h"
#include "dlgEditSignature.h"
#include "dlgExport.h"
#include "dlgTranscribeFile.h"

#include <QDebug>
#include <QMessageBox>
#include <QProcess>
#include <QWidget>

#include <utility>

RecordingCommands::RecordingCommands(QWidget *window, RecordingsTableWidgetManager &table,
    ScanSession &session, std::function<bool()> timeFormat24)
    : QObject(window)
    , m_window(window)
    , m_table(table)
    , m_session(session)
    , m_timeFormat24(std::move(timeFormat24))
{
}

std::vector<RecordingInfoPtr> RecordingCommands::selectedOrCheckedRecords()
{
    // Which records are used, selected or checked, is decided by recordingsForOperation, not here.
    return recordingsForOperation(m_table.selectedRecords(), m_table.checkedRecords(), m_window);
}

RecordingInfoPtr RecordingCommands::firstSelected() const
{
    const std::vector<RecordingInfoPtr> selected = m_table.selectedRecords();
    // An empty selection gives null, so the callers' if skips the command.
    return selected.empty() ? nullptr : selected.front();
}

void RecordingCommands::analyze()
{
    const std::vector<RecordingInfoPtr> records = selectedOrCheckedRecords();
    if (records.empty())
        return;
    {
        // The block closes the dialog before the rows are read again.
        dlgCallAnalysis dialog(records, m_window);
        dialog.exec();
    }
    // Applied findings, or none: the rows show what the files now hold.
    QStringList paths;
    for (const RecordingInfoPtr &record : records)
        paths.append(record->path);
    // The rows are read again however the dialog ended, since findings may have been applied to
    // the files.
    reread(paths, tr("Can't update the recording: "));
}

void RecordingCommands::openSoundEditor()
{
    const RecordingInfoPtr record = m_table.currentRecord();
    if (!record)
        return;
    const QString editor = Settings::Preferences::readSoundEditor();
    // With no editor configured, an error is shown instead of trying to start an empty program
    // name.
    if (editor.isEmpty()) {
        showError(tr("No sound editor has been chosen."));
        return;
    }
    // The editor runs detached with the path as its only argument. A false result means it could
    // not be started.
    if (!QProcess::startDetached(editor, { record->path }))
        showError(tr("Can't start the sound editor \"%1\".").arg(editor));
}

void RecordingCommands::showFirstSelectedInFileManager()
{
    if (const RecordingInfoPtr record = firstSelected())
        showFileInFileManager(record->path);
}

void RecordingCommands::showCurrentInFileManager()
{
    if (const RecordingInfoPtr record = m_table.currentRecord())
        showFileInFileManager(record->path);
}

void RecordingCommands::showFileInFileManager(const QString &path)
{
    qDebug() << "Explore to:" << path;
    // Existence is checked first, so a missing file gets a message rather than a file-manager
    // call.
    if (!localpath::exists(path)) {
        showError(tr("File not found:\n\n%1").arg(path));
        return;
    }
    FileManager::showFile(path, m_window);
}

void RecordingCommands::editHeaderOfFirstSelected()
{
    if (const RecordingInfoPtr record = firstSelected())
        editHeader(record);
}

void RecordingCommands::editHeaderOfCurrent()
{
    if (const RecordingInfoPtr record = m_table.currentRecord())
        editHeader(record);
}

void RecordingCommands::editHeader(const RecordingInfoPtr &record)
{
    {
        // m_timeFormat24() is called now, so the dialog uses the setting as it stands at this
        // moment.
        dlgEditSignature dialog(m_window, record, m_timeFormat24());
        dialog.exec();
    }
    // The file is reread even when the dialog was cancelled.
    reread({ record->path }, tr("Can't reload the recording: "));
}

void RecordingCommands::transcribeFirstSelected()
{
    if (const RecordingInfoPtr record = firstSelected())
        transcribe(record);
}

void RecordingCommands::transcribeCurrent()
{
    if (const RecordingInfoPtr record = m_table.currentRecord())
        transcribe(record);
}

void RecordingCommands::transcribe(const RecordingInfoPtr &record)
{
    dlgTranscribeFile dialog(m_window, record->path);
    // Only on acceptance, and then the path read again is the one the dialog saved, which may
    // differ from the source path.
    if (dialog.exec() == QDialog::Accepted)
        reread({ dialog.savedPath() }, tr("Can't reload the recording: "));
}

void RecordingCommands::reread(const QStringList &paths, const QString &failure)
{
    // Each failure gets its own box, with the prefix joined to the path, such as "Can't reload the
    // recording: " followed by the file's path.
    for (const ScanSession::RereadFailure &failed : m_session.reread(paths)) {
        qWarning() << "Reading" << failed.path << "again failed:" << failed.reason;
        showError(failure + failed.path);
    }
}

void RecordingCommands::email()
{
    const EmailSettings settings = EmailSettings::load();
    std::vector<RecordingInfoPtr> recordings = selectedOrCheckedRecords();
    if (recordings.empty())
        return;
    // The operation is created only when there are records to send.
    runRecordingsOperation(
        m_window, std::make_shared<EmailRecordingsOperation>(std::move(recordings), settings));
}

void RecordingCommands::exportData()
{
    dlgExport dialog(m_window, m_table);
    dialog.exec();
}

void RecordingCommands::copy()
{
    const std::vector<RecordingInfoPtr> records = selectedOrCheckedRecords();
    if (records.empty())
        return;
    dlgCopyAndTimestampSettings dialog(m_window);
    // Cancelling the settings dialog ends the command without copying.
    if (dialog.exec() != QDialog::Accepted)
        return;
    const CopySettings settings = dialog.settings();
    auto operation
        = std::make_shared<CopyRecordingsOperation>(records, settings, timestampAudioFromSettings());
    // The destination folder opens only if the operation reported success and the dialog's open
    // option is set.
    if (runRecordingsOperation(m_window, operation) && dialog.openDestination()) {
        qDebug() << "COPY DESTINATION:" << settings.destinationFolder;
        FileManager::openFolder(settings.destinationFolder, m_window);
    }
}

void RecordingCommands::append()
{
    const std::vector<RecordingInfoPtr> records = selectedOrCheckedRecords();
    if (records.empty())
        return;
    dlgAppendAndTimestampSettings dialog(m_window);
    dialog.setRecordings(records);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const AppendSettings settings = dialog.settings();
    auto operation
        = std::make_shared<ConcatenateRecordingsOperation>(records, settings, timestampAudioFromSettings());
    // Unlike copy, the single output file is shown in the file manager, with the same not-found
    // check as the other file-manager commands.
    if (runRecordingsOperation(m_window, operation) && dialog.openDestination())
        showFileInFileManager(settings.outputFile);
}

void RecordingCommands::showError(const QString &text)
{
    // A modal critical box parented to the window, so it blocks the window until it is closed.
    QMessageBox::critical(m_window, tr("Error"), text);
}
