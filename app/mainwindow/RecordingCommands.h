#pragma once

#include "RecordingInfo.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class RecordingsTableWidgetManager;
class ScanSession;
class QWidget;

/// The commands on the recordings the user chose in the table: analysis, the
/// sound editor, the file manager, the header editor, transcription, e-mail,
/// export, copy and append. Their dialogs open over `window`; recordings they
/// changed are read again through the scan session, so their rows refresh.
/// User-interface thread only.
class RecordingCommands : public QObject {
    Q_OBJECT
public:
    RecordingCommands(QWidget *window, RecordingsTableWidgetManager &table, ScanSession &session,
        std::function<bool()> timeFormat24);

    void analyze();
    void openSoundEditor();
    void showFirstSelectedInFileManager();
    void showCurrentInFileManager();
    void editHeaderOfFirstSelected();
    void editHeaderOfCurrent();
    void transcribeFirstSelected();
    void transcribeCurrent();
    void email();
    void exportData();
    void copy();
    void append();

    /// The records an operation works on: the selected or the checked rows,
    /// asking which when both are given and differ; empty when none or cancelled.
    std::vector<RecordingInfoPtr> selectedOrCheckedRecords();

private:
    RecordingInfoPtr firstSelected() const;
    void showFileInFileManager(const QString &path);
    void editHeader(const RecordingInfoPtr &record);
    void transcribe(const RecordingInfoPtr &record);
    /// Reads the files again; each that fails shows `failure` and its path.
    void reread(const QStringList &paths, const QString &failure);
    void showError(const QString &text);

    QWidget *const m_window;
    RecordingsTableWidgetManager &m_table;
    ScanSession &m_session;
    const std::function<bool()> m_timeFormat24;
};
