/*
 * The main window wires the recordings table, the scan feed and its session, the filter panel, the
 * player and the command objects. Begin Scan reads the folder and the filters, then emits
 * scheduleScanDirectory; a queued connection runs scanDirectory on a later turn of the event loop,
 * which saves the settings only if the scan was accepted. A 100 ms timer runs updateUI, which
 * enables actions, retries the stored filter and hands the folder text to the panel. Player
 * requests become records through the selection helper and all go through playRecording.
 */
#include "MainWindow.h"
#include "LocalPath.h"
#include "ui_MainWindow.h"

#include "AuPlayerWidget.h"
#include "FolderScanFiltersWidget.h"
#include "MainWindowActions.h"
#include "MainWindowState.h"
#include "ProgramSettings.h"
#include "RecentsList.h"
#include "RecordingCommands.h"
#include "RecordingsCache.h"
#include "RecordingsTableWidgetManager.h"
#include "ScanSession.h"
#include "SearchFilterSettings.h"
#include "SelectionHelper.h"
#include "TableColumnCommands.h"
#include "dlgAbout.h"
#include "dlgAudioDevices.h"
#include "dlgPreferences.h"

#include <QAction>
#include <QAudioDevice>
#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMovie>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <malloc.h>

namespace {

// The UI refresh period, which is also how often updateUI retries the stored filter configuration.
constexpr int kUiIntervalMs = 100;
// The progress frame shows while the session's last activity lies less than this far in the past.
constexpr int kActivityWindowMs = 1000;

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_ui(std::make_unique<Ui::MainWindow>())
    , m_recents(new RecentsList(this))
{
    m_ui->setupUi(this);
    // The table comes first: the selection helper, column commands and feed all take it by
    // reference.
    m_table = new RecordingsTableWidgetManager(m_ui->the_table, this);
    m_selection = std::make_unique<SelectionHelper>(*m_table);
    m_columns = new TableColumnCommands(*this, *m_table);
    // The lambda reads m_player only when it is called; m_player is created later, in setUpPlayer.
    m_feed = std::make_unique<TableScanFeed>(*m_table, [this] { return m_player->recording(); });
    // The commands share the feed's session, so they must come after the feed.
    m_commands = new RecordingCommands(
        this, *m_table, m_feed->session(), [this] { return m_ui->actFormat24Hours->isChecked(); });
    // Each arriving batch adds its records' line names to the filter panel. insertLine skips names
    // it already has, ignoring case.
    connect(m_feed.get(), &TableScanFeed::recordsArriving, this, [this](const std::vector<RecordingInfoPtr> &batch) {
        for (const RecordingInfoPtr &record : batch)
            m_ui->folderScanFiltersWidget->insertLine(record->lineName);
    });
    connect(m_feed.get(), &TableScanFeed::currentRecordRefreshed, this, &MainWindow::showNotesOf);

    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    m_ui->lblTooManyRecordingsIcon->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(iconSize, iconSize));
    // The actions object has to exist before connectActions and setUpPlayer, which both use it.
    m_actions = new MainWindowActions(*this, *m_ui);
    m_state = new MainWindowState(
        *this, *m_ui->the_table->horizontalHeader(), *m_ui->splPlayer, *m_ui->splTable);
    connectActions();
    setUpPlayer();

    m_uiTimer.setInterval(kUiIntervalMs);
    connect(&m_uiTimer, &QTimer::timeout, this, &MainWindow::updateUI);
    m_uiTimer.start();

    m_loading = new QMovie(QStringLiteral(":/icons/loading.gif"), QByteArray(), this);
    m_ui->lblProgressIndicator->setMovie(m_loading);
    m_loading->start();

    // Queued: the scan starts after the slot that asked for it has returned.
    connect(this, &MainWindow::scheduleScanDirectory, this, &MainWindow::scanDirectory, Qt::QueuedConnection);
    connect(m_recents, &RecentsList::changed, this, &MainWindow::on_recent_paths_changed, Qt::QueuedConnection);
    // Queued as well, so the notes change on a later turn rather than in the middle of the table's
    // own update.
    connect(m_table, &RecordingsTableWidgetManager::currentRecordingChanged, this,
        &MainWindow::on_rectable_currentRecordingChanged, Qt::QueuedConnection);
    connect(m_table, &RecordingsTableWidgetManager::selectionChanged, this,
        &MainWindow::on_the_table_itemSelectionChanged);
    connect(m_table, &RecordingsTableWidgetManager::rowActivated, this,
        [this](int row) { on_the_table_cellDoubleClicked(row, RecordingsTableWidgetManager::ColDateTime); });
    m_table->setSearchBox(m_ui->txtQuickSearch);
    m_ui->the_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_ui->the_table, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &position) { m_actions->showRowMenu(m_ui->the_table->viewport()->mapToGlobal(position)); });

    // updateUI runs at once, so the controls are correct before the first tick of the timer.
    restoreState();
    updateUI();
}

MainWindow::~MainWindow()
{
    // Closing the audio output runs the event loop: nothing of this window may
    // run then, and the player has to go while the window is still whole.
    m_uiTimer.stop();
    disconnect(this, &MainWindow::scheduleScanDirectory, this, nullptr);
    QCoreApplication::removePostedEvents(this);
    m_feed->detach();
    disconnect(m_player, nullptr, this, nullptr);
    delete m_player;
    m_player = nullptr;
}

AudioDirectoryScanner *MainWindow::scanner() const
{
    // The scanner and the cache both belong to the feed's session.
    return m_feed->session().scanner();
}

const std::shared_ptr<RecordingsCache> &MainWindow::cache() const
{
    return m_feed->session().cache();
}

void MainWindow::connectActions()
{
    connect(m_actions->showInFileManager(), &QAction::triggered, this, &MainWindow::on_rectable_contextmenu_explore_to);
    connect(m_actions->properties(), &QAction::triggered, this, &MainWindow::on_rectable_contextmenu_properties);
    connect(m_actions->transcribe(), &QAction::triggered, this, &MainWindow::on_rectable_contextmenu_transcribe);
    connect(m_actions->play(), &QAction::triggered, this, &MainWindow::playCurrentRow);
}

void MainWindow::setUpPlayer()
{
    // Made after the form, so its signals are connected here and not by name.
    m_player = new AuPlayerWidget(m_ui->grpPlayer);
    m_player->setObjectName(QStringLiteral("playerwidget"));
    m_ui->verticalLayout_player->addWidget(m_player);
    m_player->applySavedSettings();
    connect(m_player, &AuPlayerWidget::firstRequested, this, &MainWindow::on_playerwidget_firstRequested);
    connect(m_player, &AuPlayerWidget::prevRequested, this, &MainWindow::on_playerwidget_prevRequested);
    connect(m_player, &AuPlayerWidget::playRequested, this, &MainWindow::on_playerwidget_playRequested);
    connect(m_player, &AuPlayerWidget::nextRequested, this, &MainWindow::on_playerwidget_nextRequested);
    connect(m_player, &AuPlayerWidget::lastRequested, this, &MainWindow::on_playerwidget_lastRequested);
    connect(m_player, &AuPlayerWidget::finished, this, &MainWindow::on_playerwidget_finished);
    connect(m_player, &AuPlayerWidget::stopped, this, &MainWindow::on_playerwidget_stopped);
    connect(m_player, &AuPlayerWidget::playCurrentRequested, this, &MainWindow::playCurrentRow);
    // The player's keyboard actions also appear in the window's playback menu.
    m_actions->addPlaybackMenu(m_player->keyboardActions());
}

void MainWindow::restoreState()
{
    using namespace Settings::Preferences;
    m_ui->cmbRecordingsFolder->setEditText(readRecordingsFolder());
    m_ui->actFileMode->setChecked(readFileMode());
    m_state->restore();
    m_ui->actFullScreenMode->setChecked(isFullScreen());

    m_recents->setPaths(readRecentFoldersList());
    const bool format24 = readTimeFormat24();
    m_ui->actFormat24Hours->setChecked(format24);
    // The time format goes to the table before the row limit and any rows.
    m_table->setTimeFormat24(format24);
    m_table->setMaxRows(readMaxTableRows());
    m_ui->folderScanFiltersWidget->setTimeFormat24(format24);

    m_filterConfig = SearchFilterSettings::read();
    // This is usually false at start-up. The filter panel's line list is filled only a second
    // after updateUI first hands it the folder, and updateUI then retries with the settings read
    // afresh.
    m_filterConfigApplied = m_ui->folderScanFiltersWidget->applyConfig(m_filterConfig);
    // Hidden until updateUI finds the table full.
    m_ui->fraTooManyRecordings->hide();
}

void MainWindow::releaseFreedMemory()
{
    // A scan frees as much as it keeps (records in flight, catalog text, the
    // previous table); hand those pages back instead of holding them until
    // the next scan.
    malloc_trim(0);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    m_state->save();
    // The volume is scaled to a percentage and the fraction cut off: 0.756 is saved as 75.
    Settings::Playback::saveVolume(static_cast<int>(m_player->volume() * 100));
    // The scan is stopped before the close is accepted.
    m_feed->session().stop();
    event->accept();
}

// --- scanning ---------------------------------------------------------------

void MainWindow::on_btnBeginScan_clicked() { beginScan(); }
void MainWindow::on_actBeginScan_triggered() { beginScan(); }
void MainWindow::on_btnStopScan_clicked() { m_feed->session().stop(); }
void MainWindow::on_actStopScan_triggered() { m_feed->session().stop(); }

void MainWindow::beginScan()
{
    QString path = m_ui->cmbRecordingsFolder->currentText();
    if (path.isEmpty()) {
        // With no folder named, the dialog is offered. If the user cancels it, the text stays
        // empty and nothing is scanned.
        browseForFolder();
        path = m_ui->cmbRecordingsFolder->currentText();
        if (path.isEmpty())
            return;
    }
    // A regular file is refused here just like a missing path.
    if (!QFileInfo(path).isDir()) {
        showMissingFolder(path);
        return;
    }
    // The filters are captured at click time, so a change made before the queued scan starts does
    // not count.
    m_filterConfig = m_ui->folderScanFiltersWidget->getConfig();
    Q_EMIT scheduleScanDirectory(path);
}

void MainWindow::scanDirectory(QString path)
{
    // A non-empty result means the session refused to start. Only an invalid configuration gets
    // its own message; every other refusal is reported as a missing folder.
    if (const auto refused = m_feed->start(path, m_filterConfig, m_ui->actFileMode->isChecked())) {
        if (refused->reason == ScanSession::Refusal::InvalidConfiguration)
            showError(tr("Can't start scanning:\n\n") + refused->message);
        else
            showMissingFolder(path);
        return;
    }
    // A new scan starts with an empty notes view.
    showNotesOf(nullptr);

    // Settings are saved only for an accepted scan, so a refused folder never enters the recents
    // list.
    SearchFilterSettings::save(m_filterConfig);
    Settings::Preferences::saveRecordingsFolder(path);
    m_recents->add(path);
    Settings::Preferences::saveRecentFoldersList(m_recents->paths());
    Settings::Preferences::saveFileMode(m_ui->actFileMode->isChecked());
}

// --- folder -----------------------------------------------------------------

void MainWindow::on_btnBrowseForRecordingsFolder_clicked() { browseForFolder(); }
void MainWindow::on_actChooseRecordingsFolder_triggered() { browseForFolder(); }

void MainWindow::browseForFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Select audio directory"), QDir::homePath(),
        QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    // The old folder's lines go at once. The new text then makes updateUI's setFolder start the
    // refill timer.
    m_ui->folderScanFiltersWidget->clearLines();
    m_ui->cmbRecordingsFolder->setEditText(QDir::toNativeSeparators(folder));
}

void MainWindow::on_recent_paths_changed()
{
    QComboBox *box = m_ui->cmbRecordingsFolder;
    const QString text = box->currentText();
    // Signals stay blocked while the items are replaced, and the typed text is put back
    // afterwards, so the edit keeps what the user sees.
    box->blockSignals(true);
    box->clear();
    box->addItems(m_recents->paths());
    box->setEditText(text);
    box->blockSignals(false);
}

// --- periodic state ---------------------------------------------------------

void MainWindow::updateUI()
{
    // Retried on every tick until the panel has its line list, reading the stored settings each
    // time.
    if (!m_filterConfigApplied)
        m_filterConfigApplied = m_ui->folderScanFiltersWidget->applyConfig(SearchFilterSettings::read());

    const bool selection = m_table->hasSelection();
    const RecordingInfoPtr current = m_table->currentRecord();
    m_actions->enableForSelection(selection, current && current->inProgress);

    const ScanSession &session = m_feed->session();
    const bool scanning = session.isScanning();
    // Only the change from scanning to idle triggers the trim, so it runs once per finished scan.
    if (m_wasScanning && !scanning)
        releaseFreedMemory();
    m_wasScanning = scanning;
    m_ui->actFileMode->setEnabled(!scanning);
    m_ui->actStopScan->setEnabled(scanning);
    // Begin is enabled exactly when Stop is not. The button, the filter panel and folder choice
    // follow Begin, so the panel stays locked during a scan.
    m_ui->actBeginScan->setEnabled(!m_ui->actStopScan->isEnabled());
    m_ui->btnBeginScan->setEnabled(m_ui->actBeginScan->isEnabled());
    m_ui->btnStopScan->setEnabled(m_ui->actStopScan->isEnabled());
    m_ui->folderScanFiltersWidget->setEnabled(m_ui->btnBeginScan->isEnabled());
    m_ui->actChooseRecordingsFolder->setEnabled(m_ui->btnBeginScan->isEnabled());

    const qint64 cached = session.cache()->size();
    m_ui->actDropCache->setEnabled(cached > 0);
    // The label carries the count: 12 cached entries show as "Drop cache: 12".
    m_ui->actDropCache->setText(cached > 0 ? tr("Drop cache: %1").arg(cached) : tr("Drop cache"));

    m_ui->fraTooManyRecordings->setVisible(m_table->isFull());
    m_table->reapplyPlayingIcon();

    const RecordingInfoPtr playing = m_player->recording();
    // Navigation is worked out from the recording that is playing, so Next and Previous refer to
    // it and not to the current row.
    m_player->setNavigationEnabled(m_selection->first() != nullptr, m_selection->previous(playing) != nullptr,
        m_selection->next(playing) != nullptr, m_selection->last() != nullptr, selection);

    const QDateTime last = session.lastActivity();
    // Activity 400 ms ago shows the progress frame, while 1200 ms ago hides it. An invalid time
    // means no activity yet.
    const bool active = last.isValid() && last.msecsTo(QDateTime::currentDateTime()) < kActivityWindowMs;
    m_ui->fraScanProgress->setVisible(active);

    // Passed on every tick; the panel acts only when the text has changed.
    m_ui->folderScanFiltersWidget->setFolder(m_ui->cmbRecordingsFolder->currentText());
    statusBar()->showMessage(m_table->countText());
}

// --- table ------------------------------------------------------------------

void MainWindow::on_rectable_currentRecordingChanged(const QString &item)
{
    showNotesOf(m_table->recordAt(m_table->rowOf(item)));
}

void MainWindow::showNotesOf(const RecordingInfoPtr &record)
{
    // A null record clears the view.
    m_ui->txtNotesView->setPlainText(record ? record->notes : QString());
}

void MainWindow::on_the_table_itemSelectionChanged()
{
    m_selection->rebuild();
}

void MainWindow::on_the_table_cellDoubleClicked(int row, int column)
{
    Q_UNUSED(column);
    // A row in progress cannot be selected, but it can be played.
    const RecordingInfoPtr record = m_table->recordAt(row);
    // A double-click plays only a selected row or a call in progress.
    if (record && (m_table->isRowSelected(row) || record->inProgress))
        playRecording(record);
}

// --- player -----------------------------------------------------------------

void MainWindow::playRecording(const RecordingInfoPtr &record)
{
    // A recording that cannot be played (moved away, no output) is no playing row.
    if (!m_player->setRecording(record)) {
        // The player refused the recording, so no row keeps the playing mark.
        unmarkPlayingRow();
        m_feed->dropRowOfGoneRecording();
        return;
    }
    // The mark goes on a row of the selection, or on a call in progress,
    // which is played live but can never be selected.
    const int row = m_table->rowOf(record->path);
    // A record whose path has no row (row -1) plays without a mark.
    if (row >= 0 && (m_table->isRowSelected(row) || record->inProgress))
        m_table->highlightRow(row, true);
    m_feed->dropRowOfGoneRecording();
}

void MainWindow::unmarkPlayingRow()
{
    const int row = m_table->highlightedRow();
    if (row >= 0)
        m_table->highlightRow(row, false);
}

// First and Play both start with the first recording of the selection.
void MainWindow::on_playerwidget_firstRequested() { playRecording(m_selection->first()); }
void MainWindow::on_playerwidget_playRequested() { playRecording(m_selection->first()); }
void MainWindow::on_playerwidget_lastRequested() { playRecording(m_selection->last()); }
void MainWindow::on_playerwidget_prevRequested() { playRecording(m_selection->previous(m_player->recording())); }
void MainWindow::on_playerwidget_nextRequested() { playRecording(m_selection->next(m_player->recording())); }

void MainWindow::on_playerwidget_finished()
{
    // When a recording ends, playback moves on to the next one in the selection.
    playRecording(m_selection->next(m_player->recording()));
}

void MainWindow::playCurrentRow()
{
    if (const RecordingInfoPtr record = m_table->currentRecord())
        playRecording(record);
}

void MainWindow::on_playerwidget_stopped()
{
    unmarkPlayingRow();
    m_feed->dropRowOfGoneRecording();
}

void MainWindow::on_actAudioDevices_triggered()
{
    // The dialog is made once and shown again later. Its callback hands the chosen device straight
    // to the player.
    if (!m_dlgAudioDevices) {
        m_dlgAudioDevices = new dlgAudioDevices(
            [this](const QAudioDevice &device) { m_player->chooseAudioDevice(device); }, m_player->audioDevice(),
            this);
    }
    m_dlgAudioDevices->show();
    m_dlgAudioDevices->raise();
}

void MainWindow::on_actPreferences_triggered()
{
    // One open dialog at a time; a closed one is replaced, so each opening
    // shows the stored settings and no closed dialogs pile up.
    if (m_dlgPreferences && m_dlgPreferences->isVisible()) {
        m_dlgPreferences->raise();
        m_dlgPreferences->activateWindow();
        return;
    }
    // deleteLater defers the deletion to the event loop instead of destroying the old dialog
    // inside this call.
    if (m_dlgPreferences)
        m_dlgPreferences->deleteLater();
    m_dlgPreferences = new dlgPreferences(this);
    // Queued, so the window reloads only after the dialog's own handling has returned.
    connect(m_dlgPreferences, &dlgPreferences::settingsChanged, this, &MainWindow::on_dlgPreferences_settingsChanged,
        Qt::QueuedConnection);
    m_dlgPreferences->show();
}

void MainWindow::on_dlgPreferences_settingsChanged()
{
    // The scanners read the line-name rule at each scan start themselves. A
    // new row limit takes the rows that arrive from now on; rows beyond a
    // lower one stay until the next scan.
    m_player->reloadSettings();
    m_feed->session().setKeepWatching(Settings::Preferences::readWatchAfterScan());
    m_table->setMaxRows(Settings::Preferences::readMaxTableRows());
}

// --- commands ---------------------------------------------------------------

void MainWindow::on_actFileMode_triggered()
{
    // Toggling file mode empties the session's cache, just as Drop cache does.
    m_feed->session().dropCache();
}

void MainWindow::on_actDropCache_triggered()
{
    m_feed->session().dropCache();
}

void MainWindow::on_actExit_triggered()
{
    close();
}

void MainWindow::on_actAnalyzeSelectedRecordings_triggered() { m_commands->analyze(); }
void MainWindow::on_actEditSelectedRecordings_triggered() { m_commands->openSoundEditor(); }
void MainWindow::on_actExploreToFirstSelectedRecording_triggered()
{
    m_commands->showFirstSelectedInFileManager();
}
void MainWindow::on_actShowXAVDigitalSignatureWindow_triggered() { m_commands->editHeaderOfFirstSelected(); }
void MainWindow::on_actTranscribe_triggered() { m_commands->transcribeFirstSelected(); }
void MainWindow::on_actEmailSelectedRecordings_triggered() { m_commands->email(); }
void MainWindow::on_actExportData_triggered() { m_commands->exportData(); }
void MainWindow::on_actCopySelectedRecordings_triggered() { m_commands->copy(); }
void MainWindow::on_actAppendRecordingsWithTimestamping_triggered() { m_commands->append(); }
void MainWindow::on_rectable_contextmenu_explore_to() { m_commands->showCurrentInFileManager(); }
void MainWindow::on_rectable_contextmenu_properties() { m_commands->editHeaderOfCurrent(); }
void MainWindow::on_rectable_contextmenu_transcribe() { m_commands->transcribeCurrent(); }

void MainWindow::on_actFormat24Hours_triggered()
{
    const bool on = m_ui->actFormat24Hours->isChecked();
    m_ui->folderScanFiltersWidget->setTimeFormat24(on);
    m_table->setTimeFormat24(on);
    Settings::Preferences::saveTimeFormat24(on);
}

void MainWindow::on_actShowNotes_triggered()
{
    const QList<int> sizes = m_ui->splTable->sizes();
    int total = 0;
    for (int size : sizes)
        total += size;
    // The notes get a fifth of the total height, remainder included: 1000 splits into 800 and 200,
    // and 999 into 799 and 200.
    m_ui->splTable->setSizes({total * 4 / 5, total - total * 4 / 5});
}

void MainWindow::on_actAutosizeColumns_triggered() { m_columns->autosize(); }
void MainWindow::on_actChooseColumns_triggered() { m_columns->choose(); }
void MainWindow::on_actResetColumns_triggered() { m_columns->reset(); }

void MainWindow::on_actFullScreenMode_triggered()
{
    if (m_ui->actFullScreenMode->isChecked())
        showFullScreen();
    else
        showNormal();
}

void MainWindow::on_actAbout_triggered()
{
    // A modal dialog on the stack; it is destroyed when exec returns.
    dlgAbout dialog(this);
    dialog.exec();
}

void MainWindow::showError(const QString &text)
{
    QMessageBox::critical(this, tr("Error"), text);
}

void MainWindow::showMissingFolder(const QString &path)
{
    showError(tr("The path \"%1\" doesn't exist!\nPlease choose another folder.").arg(path));
}
