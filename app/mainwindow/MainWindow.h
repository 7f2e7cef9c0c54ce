#pragma once

#include "DefaultRecordingsFilter.h"
#include "RecordingInfo.h"
#include "TableScanFeed.h"

#include <QMainWindow>
#include <QTimer>

#include <memory>

namespace Ui {
class MainWindow;
}
class AudioDirectoryScanner;
class MainWindowActions;
class MainWindowState;
class RecordingCommands;
class RecordingsCache;
class RecordingsTableWidgetManager;
class ScanSession;
class RecentsList;
class SelectionHelper;
class TableColumnCommands;
class AuPlayerWidget;
class dlgAudioDevices;
class dlgPreferences;
class QMovie;

/// The program's only top-level window: the folder box and scan buttons, the
/// filter panel, the recordings table with its notes pane, and the commands
/// on the chosen recordings. Owns the catalog objects and the current scan.
/// User-interface thread only.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    /// How often the table is fed from the records that arrived meanwhile.
    static constexpr int kTableFeedIntervalMs = TableScanFeed::kIntervalMs;

    // For tests and benchmarks: the window's parts.
    RecordingsTableWidgetManager &table() const { return *m_table; }
    AuPlayerWidget &player() const { return *m_player; }
    ScanSession &scanSession() const { return m_feed->session(); }
    AudioDirectoryScanner *scanner() const;
    const std::shared_ptr<RecordingsCache> &cache() const;
    RecordingCommands &commands() const { return *m_commands; }

Q_SIGNALS:
    void scheduleScanDirectory(QString path);

public Q_SLOTS:
    void scanDirectory(QString path);
    void updateUI();

private Q_SLOTS:
    void on_btnBeginScan_clicked();
    void on_btnStopScan_clicked();
    void on_btnBrowseForRecordingsFolder_clicked();
    void on_actChooseRecordingsFolder_triggered();
    void on_actFileMode_triggered();
    void on_actBeginScan_triggered();
    void on_actStopScan_triggered();
    void on_actDropCache_triggered();
    void on_actExit_triggered();
    void on_actAnalyzeSelectedRecordings_triggered();
    void on_actEditSelectedRecordings_triggered();
    void on_actExploreToFirstSelectedRecording_triggered();
    void on_actFormat24Hours_triggered();
    void on_actShowNotes_triggered();
    void on_actAutosizeColumns_triggered();
    void on_actChooseColumns_triggered();
    void on_actResetColumns_triggered();
    void on_actFullScreenMode_triggered();
    void on_actAbout_triggered();
    void on_actAudioDevices_triggered();
    void on_actCopySelectedRecordings_triggered();
    void on_actAppendRecordingsWithTimestamping_triggered();
    void on_actPreferences_triggered();
    // Header editor, transcription, e-mail and export.
    void on_actShowXAVDigitalSignatureWindow_triggered();
    void on_actTranscribe_triggered();
    void on_actEmailSelectedRecordings_triggered();
    void on_actExportData_triggered();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Connected by hand: their senders are not children of the form.
    void on_rectable_currentRecordingChanged(const QString &item);
    void on_the_table_itemSelectionChanged();
    void on_the_table_cellDoubleClicked(int row, int column);
    void on_recent_paths_changed();
    void on_rectable_contextmenu_explore_to();
    void on_rectable_contextmenu_properties();
    void on_rectable_contextmenu_transcribe();
    void on_playerwidget_firstRequested();
    void on_playerwidget_prevRequested();
    void on_playerwidget_playRequested();
    void on_playerwidget_nextRequested();
    void on_playerwidget_lastRequested();
    void on_playerwidget_finished();
    void playCurrentRow();
    void on_playerwidget_stopped();
    void on_dlgPreferences_settingsChanged();

    void setUpPlayer();
    /// Hands `record` to the player and marks its row when it belongs to the
    /// selection; an empty record clears the player and the mark.
    void playRecording(const RecordingInfoPtr &record);
    void unmarkPlayingRow();

    void connectActions();
    void restoreState();
    void releaseFreedMemory();
    void beginScan();
    void browseForFolder();
    void showNotesOf(const RecordingInfoPtr &record);
    void showError(const QString &text);
    void showMissingFolder(const QString &path);

    std::unique_ptr<Ui::MainWindow> m_ui;
    RecordingsTableWidgetManager *m_table = nullptr;
    std::unique_ptr<TableScanFeed> m_feed;
    MainWindowActions *m_actions = nullptr;
    MainWindowState *m_state = nullptr;
    RecordingCommands *m_commands = nullptr;
    TableColumnCommands *m_columns = nullptr;
    AuPlayerWidget *m_player = nullptr;
    dlgAudioDevices *m_dlgAudioDevices = nullptr;
    dlgPreferences *m_dlgPreferences = nullptr;
    std::unique_ptr<SelectionHelper> m_selection;
    DefaultRecordingsFilter::Config m_filterConfig;
    RecentsList *m_recents = nullptr;
    QTimer m_uiTimer;
    QMovie *m_loading = nullptr;
    bool m_filterConfigApplied = false;
    bool m_wasScanning = false;
};
