#include "MainWindow.h"
#include "LocalPath.h"
#include "ui_MainWindow.h"

#include "AuPlayerWidget.h"
#include "FolderScanFiltersWidget.h"
#include "ProgramSettings.h"
#include "RecentsList.h"
#include "RecordingCommands.h"
#include "RecordingsCache.h"
#include "RecordingsTableWidgetManager.h"
#include "ScanSession.h"
#include "SearchFilterSettings.h"
#include "SelectionHelper.h"
#include "dlgAbout.h"
#include "dlgAudioDevices.h"
#include "dlgPreferences.h"
#include "dlgColumns.h"

#include <QCloseEvent>
#include <QAudioDevice>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMovie>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <malloc.h>
#include <algorithm>

namespace {

constexpr qint64 kCacheCapacity = 5000000;
constexpr int kUiIntervalMs = 100;
constexpr int kActivityWindowMs = 1000;
constexpr int kScanFlowLimit = 2000;
constexpr std::size_t kMaxRowsPerFeed = 2000;

ScanSession::Options windowScanOptions()
{
    ScanSession::Options options;
    options.cacheCapacity = kCacheCapacity;
    options.deliveryIntervalMs = MainWindow::kTableFeedIntervalMs;
    // A bounded batch keeps each table update short; the flow limit keeps a
    // fast source from queueing records faster than the table takes them.
    options.maxBatch = kMaxRowsPerFeed;
    options.flowLimit = kScanFlowLimit;
    options.lineNameMode
        = [] { return static_cast<LineNameAdjustmentMode>(Settings::Preferences::readLineNameAdjustment()); };
    return options;
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_ui(std::make_unique<Ui::MainWindow>())
    , m_session(std::make_unique<ScanSession>(windowScanOptions()))
    , m_recents(new RecentsList(this))
{
    m_ui->setupUi(this);
    m_table = new RecordingsTableWidgetManager(m_ui->the_table, this);
    m_selection = std::make_unique<SelectionHelper>(*m_table);
    m_commands = new RecordingCommands(
        this, *m_table, *m_session, [this] { return m_ui->actFormat24Hours->isChecked(); });
    connect(m_session.get(), &ScanSession::recordsArrived, this, &MainWindow::addArrivedRecords);
    connect(m_session.get(), &ScanSession::recordingRemoved, this, &MainWindow::removeGoneRecording);

    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    m_ui->lblTooManyRecordingsIcon->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(iconSize, iconSize));
    setUpActions();

    setUpPlayer();

    m_uiTimer.setInterval(kUiIntervalMs);
    connect(&m_uiTimer, &QTimer::timeout, this, &MainWindow::updateUI);
    m_uiTimer.start();

    m_loading = new QMovie(QStringLiteral(":/icons/loading.gif"), QByteArray(), this);
    m_ui->lblProgressIndicator->setMovie(m_loading);
    m_loading->start();

    connect(this, &MainWindow::scheduleScanDirectory, this, &MainWindow::scanDirectory, Qt::QueuedConnection);
    connect(m_recents, &RecentsList::changed, this, &MainWindow::on_recent_paths_changed, Qt::QueuedConnection);
    connect(m_table, &RecordingsTableWidgetManager::currentRecordingChanged, this,
        &MainWindow::on_rectable_currentRecordingChanged, Qt::QueuedConnection);
    connect(m_table, &RecordingsTableWidgetManager::selectionChanged, this,
        &MainWindow::on_the_table_itemSelectionChanged);
    connect(m_table, &RecordingsTableWidgetManager::rowActivated, this,
        [this](int row) { on_the_table_cellDoubleClicked(row, RecordingsTableWidgetManager::ColDateTime); });
    m_table->setSearchBox(m_ui->txtQuickSearch);
    m_ui->the_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_ui->the_table, &QWidget::customContextMenuRequested, this, &MainWindow::showContextMenu);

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
    m_session->stop();
    disconnect(m_session.get(), nullptr, this, nullptr);
    disconnect(m_player, nullptr, this, nullptr);
    delete m_player;
    m_player = nullptr;
}

AudioDirectoryScanner *MainWindow::scanner() const
{
    return m_session->scanner();
}

const std::shared_ptr<RecordingsCache> &MainWindow::cache() const
{
    return m_session->cache();
}

void MainWindow::setUpActions()
{
    struct IconOf {
        QAction *action;
        const char *file;
    };
    const IconOf icons[] = {
        {m_ui->actChooseRecordingsFolder, "choose-folder"},
        {m_ui->actFileMode, "file-mode"},
        {m_ui->actBeginScan, "begin-scan"},
        {m_ui->actStopScan, "stop-scan"},
        {m_ui->actAnalyzeSelectedRecordings, "analyze"},
        {m_ui->actTranscribe, "transcribe"},
        {m_ui->actShowXAVDigitalSignatureWindow, "signature"},
        {m_ui->actEditSelectedRecordings, "sound-editor"},
        {m_ui->actExploreToFirstSelectedRecording, "explore"},
        {m_ui->actAppendRecordingsWithTimestamping, "append"},
        {m_ui->actCopySelectedRecordings, "copy"},
        {m_ui->actEmailSelectedRecordings, "email"},
        {m_ui->actExportData, "export"},
        {m_ui->actPreferences, "preferences"},
        {m_ui->actFullScreenMode, "full-screen"},
    };
    for (const IconOf &entry : icons)
        entry.action->setIcon(QIcon(QStringLiteral(":/icons/actions/%1.png").arg(QLatin1String(entry.file))));
    m_ui->actAudioDevices->setIcon(QIcon(QStringLiteral(":/icons/audio-devices.png")));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.png")));

    m_actProperties = new QAction(m_ui->actShowXAVDigitalSignatureWindow->icon(), tr("Properties"), this);
    m_actShowInExplorer
        = new QAction(m_ui->actExploreToFirstSelectedRecording->icon(), tr("Show in file manager"), this);
    m_actContextTranscribe = new QAction(m_ui->actTranscribe->icon(), tr("Transcribe"), this);
    connect(m_actShowInExplorer, &QAction::triggered, this, &MainWindow::on_rectable_contextmenu_explore_to);
    connect(m_actProperties, &QAction::triggered, this, &MainWindow::on_rectable_contextmenu_properties);
    connect(m_actContextTranscribe, &QAction::triggered, this, &MainWindow::on_rectable_contextmenu_transcribe);

    // Enter belongs to the table only: in a text field it confirms the entry.
    m_actPlay = new QAction(QIcon(QStringLiteral(":/icons/audio/0.png")), tr("Play"), this);
    m_actPlay->setShortcuts({ QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter) });
    m_actPlay->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_actPlay->setToolTip(tr("Play the current row (%1)").arg(m_actPlay->shortcut().toString(QKeySequence::NativeText)));
    m_ui->the_table->addAction(m_actPlay);
    connect(m_actPlay, &QAction::triggered, this, &MainWindow::playCurrentRow);

    // Features that later work brings stay disabled until they exist: no
    // control that does nothing.
    const QList<QAction *> notYetAvailable = {
        m_ui->actHelp,
    };
    for (QAction *action : notYetAvailable)
        action->setEnabled(false);

    // Enabled exactly while the table has a selection.
    m_selectionActions = {
        m_ui->actAnalyzeSelectedRecordings,
        m_ui->actExploreToFirstSelectedRecording,
        m_ui->actEditSelectedRecordings,
        m_ui->actShowXAVDigitalSignatureWindow,
        m_ui->actTranscribe,
        m_ui->actEmailSelectedRecordings,
        m_ui->actExportData,
        m_ui->actCopySelectedRecordings,
        m_ui->actAppendRecordingsWithTimestamping,
    };
    m_contextActions = {
        m_actPlay,
        m_actShowInExplorer,
        m_actProperties,
        m_actContextTranscribe,
    };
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
    addPlaybackMenu();
}

void MainWindow::addPlaybackMenu()
{
    auto *menu = new QMenu(tr("&Playback"), this);
    menu->setObjectName(QStringLiteral("mnuPlayback"));
    menu->addAction(m_actPlay);
    for (QAction *action : m_player->keyboardActions()) {
        if (action)
            menu->addAction(action);
        else
            menu->addSeparator();
    }
    menuBar()->insertMenu(m_ui->mnuHelp->menuAction(), menu);
}

void MainWindow::restoreState()
{
    using namespace Settings::Preferences;
    m_ui->cmbRecordingsFolder->setEditText(readRecordingsFolder());
    m_ui->actFileMode->setChecked(readFileMode());

    QHeaderView *header = m_ui->the_table->horizontalHeader();
    header->restoreState(readColumnsState());
    header->setSectionsClickable(true);
    header->setSectionsMovable(true);
    header->setSortIndicator(readSortColumn(), readSortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);

    restoreGeometry(readPosition());
    fitToScreen();
    QMainWindow::restoreState(readWindowState());
    m_ui->splPlayer->restoreState(readPlayerSplitterState());
    m_ui->actFullScreenMode->setChecked(isFullScreen());

    m_recents->setPaths(readRecentFoldersList());
    const bool format24 = readTimeFormat24();
    m_ui->actFormat24Hours->setChecked(format24);
    m_table->setTimeFormat24(format24);
    m_table->setMaxRows(readMaxTableRows());
    m_ui->folderScanFiltersWidget->setTimeFormat24(format24);

    m_filterConfig = SearchFilterSettings::read();
    m_filterConfigApplied = m_ui->folderScanFiltersWidget->applyConfig(m_filterConfig);
    m_ui->splTable->setSizes({readTableSize(), readNotesSize()});
    m_ui->fraTooManyRecordings->hide();
}

void MainWindow::fitToScreen()
{
    // The form's size suits a large screen, and a saved size may be larger
    // than the screen the window now opens on (another screen, or a size
    // once forced by a wide text): its edges must not lie off screen.
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QScreen *screen = QGuiApplication::screenAt(geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QSize frame = frameGeometry().size() - size();
    resize(size().boundedTo(available.size() - frame));
    QRect placed = frameGeometry();
    placed.moveRight(std::min(placed.right(), available.right()));
    placed.moveBottom(std::min(placed.bottom(), available.bottom()));
    placed.moveLeft(std::max(placed.left(), available.left()));
    placed.moveTop(std::max(placed.top(), available.top()));
    move(placed.topLeft());
}

void MainWindow::releaseFreedMemory()
{
    // A scan frees as much as it keeps (records in flight, catalog text, the
    // previous table); hand those pages back instead of holding them until
    // the next scan.
    malloc_trim(0);
}

void MainWindow::saveState()
{
    using namespace Settings::Preferences;
    const QHeaderView *header = m_ui->the_table->horizontalHeader();
    saveSortColumn(header->sortIndicatorSection());
    saveSortAscending(header->sortIndicatorOrder() == Qt::AscendingOrder);
    saveWindowState(QMainWindow::saveState());
    savePlayerSplitterState(m_ui->splPlayer->saveState());
    savePosition(saveGeometry());
    const QList<int> sizes = m_ui->splTable->sizes();
    if (sizes.size() == 2) {
        saveTableSize(sizes[0]);
        saveNotesSize(sizes[1]);
    }
    saveColumnsState(header->saveState());
    Settings::Playback::saveVolume(static_cast<int>(m_player->volume() * 100));
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The frame is known only once the window is on screen: fit it again then.
    if (!m_fittedWithFrame) {
        m_fittedWithFrame = true;
        QTimer::singleShot(0, this, &MainWindow::fitToScreen);
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    saveState();
    m_session->stop();
    event->accept();
}

// --- scanning ---------------------------------------------------------------

void MainWindow::on_btnBeginScan_clicked() { beginScan(); }
void MainWindow::on_actBeginScan_triggered() { beginScan(); }
void MainWindow::on_btnStopScan_clicked() { m_session->stop(); }
void MainWindow::on_actStopScan_triggered() { m_session->stop(); }

void MainWindow::beginScan()
{
    QString path = m_ui->cmbRecordingsFolder->currentText();
    if (path.isEmpty()) {
        browseForFolder();
        path = m_ui->cmbRecordingsFolder->currentText();
        if (path.isEmpty())
            return;
    }
    if (!QFileInfo(path).isDir()) {
        showError(tr("The path \"%1\" doesn't exist!\nPlease choose another folder.").arg(path));
        return;
    }
    m_filterConfig = m_ui->folderScanFiltersWidget->getConfig();
    Q_EMIT scheduleScanDirectory(path);
}

void MainWindow::scanDirectory(QString path)
{
    m_session->setKeepWatching(Settings::Preferences::readWatchAfterScan());
    // Refused before the running scan is touched, so its rows keep coming.
    if (const auto refused = m_session->start(path, m_filterConfig, m_ui->actFileMode->isChecked())) {
        if (refused->reason == ScanSession::Refusal::InvalidConfiguration)
            showError(tr("Can't start scanning:\n\n") + refused->message);
        else
            showError(tr("The path \"%1\" doesn't exist!\nPlease choose another folder.").arg(path));
        return;
    }
    m_goneWhilePlaying.clear();
    m_table->clear();
    showNotesOf(nullptr);

    SearchFilterSettings::save(m_filterConfig);
    Settings::Preferences::saveRecordingsFolder(path);
    m_recents->add(path);
    Settings::Preferences::saveRecentFoldersList(m_recents->paths());
    Settings::Preferences::saveFileMode(m_ui->actFileMode->isChecked());
}

void MainWindow::addArrivedRecords(const std::vector<RecordingInfoPtr> &batch)
{
    const RecordingInfoPtr current = m_table->currentRecord();
    RecordingInfoPtr currentRefreshed;
    for (const RecordingInfoPtr &record : batch) {
        m_ui->folderScanFiltersWidget->insertLine(record->lineName);
        if (current && record->path == current->path)
            currentRefreshed = record;
        // Written again under the same name (a logger's rename): it is back.
        if (record->path == m_goneWhilePlaying)
            m_goneWhilePlaying.clear();
    }
    m_table->addRecordings(batch);
    if (currentRefreshed)
        showNotesOf(currentRefreshed);
}

void MainWindow::removeGoneRecording(const QString &path)
{
    // The player still holds the recording it plays: its row stays until
    // the player leaves it.
    const RecordingInfoPtr playing = m_player->recording();
    if (playing && playing->path == path && m_table->highlightedRow() >= 0) {
        m_goneWhilePlaying = path;
        return;
    }
    m_table->removeRecording(path);
}

void MainWindow::dropRowOfGoneRecording()
{
    if (m_goneWhilePlaying.isEmpty())
        return;
    const RecordingInfoPtr playing = m_player->recording();
    if (playing && playing->path == m_goneWhilePlaying && m_table->highlightedRow() >= 0)
        return;
    m_table->removeRecording(std::exchange(m_goneWhilePlaying, QString()));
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
    m_ui->folderScanFiltersWidget->clearLines();
    m_ui->cmbRecordingsFolder->setEditText(QDir::toNativeSeparators(folder));
}

void MainWindow::on_recent_paths_changed()
{
    QComboBox *box = m_ui->cmbRecordingsFolder;
    const QString text = box->currentText();
    box->blockSignals(true);
    box->clear();
    box->addItems(m_recents->paths());
    box->setEditText(text);
    box->blockSignals(false);
}

// --- periodic state ---------------------------------------------------------

void MainWindow::updateUI()
{
    if (!m_filterConfigApplied)
        m_filterConfigApplied = m_ui->folderScanFiltersWidget->applyConfig(SearchFilterSettings::read());

    const bool selection = m_table->hasSelection();
    for (QAction *action : m_selectionActions)
        action->setEnabled(selection);
    for (QAction *action : m_contextActions)
        action->setEnabled(selection);
    // A call still being recorded can be listened to, though never selected.
    const RecordingInfoPtr current = m_table->currentRecord();
    m_actPlay->setEnabled(selection || (current && current->inProgress));

    const bool scanning = m_session->isScanning();
    if (m_wasScanning && !scanning)
        releaseFreedMemory();
    m_wasScanning = scanning;
    m_ui->actFileMode->setEnabled(!scanning);
    m_ui->actStopScan->setEnabled(scanning);
    m_ui->actBeginScan->setEnabled(!m_ui->actStopScan->isEnabled());
    m_ui->btnBeginScan->setEnabled(m_ui->actBeginScan->isEnabled());
    m_ui->btnStopScan->setEnabled(m_ui->actStopScan->isEnabled());
    m_ui->folderScanFiltersWidget->setEnabled(m_ui->btnBeginScan->isEnabled());
    m_ui->actChooseRecordingsFolder->setEnabled(m_ui->btnBeginScan->isEnabled());

    const qint64 cached = m_session->cache()->size();
    m_ui->actDropCache->setEnabled(cached > 0);
    m_ui->actDropCache->setText(cached > 0 ? tr("Drop cache: %1").arg(cached) : tr("Drop cache"));

    m_ui->fraTooManyRecordings->setVisible(m_table->isFull());
    m_table->reapplyPlayingIcon();

    const RecordingInfoPtr playing = m_player->recording();
    m_player->setNavigationEnabled(m_selection->first() != nullptr, m_selection->previous(playing) != nullptr,
        m_selection->next(playing) != nullptr, m_selection->last() != nullptr, selection);

    const QDateTime last = m_session->lastActivity();
    const bool active = last.isValid() && last.msecsTo(QDateTime::currentDateTime()) < kActivityWindowMs;
    m_ui->fraScanProgress->setVisible(active);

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
    if (record && (m_table->isRowSelected(row) || record->inProgress))
        playRecording(record);
}

// --- player -----------------------------------------------------------------

void MainWindow::playRecording(const RecordingInfoPtr &record)
{
    // A recording that cannot be played (moved away, no output) is no playing row.
    if (!m_player->setRecording(record)) {
        unmarkPlayingRow();
        dropRowOfGoneRecording();
        return;
    }
    const std::vector<RecordingInfoPtr> selected = m_table->selectedRecords();
    const bool inSelection = std::any_of(selected.begin(), selected.end(),
        [&record](const RecordingInfoPtr &candidate) { return candidate->path == record->path; });
    if (inSelection)
        m_table->highlightRow(m_table->rowOf(record->path), true);
    dropRowOfGoneRecording();
}

void MainWindow::unmarkPlayingRow()
{
    const int row = m_table->highlightedRow();
    if (row >= 0)
        m_table->highlightRow(row, false);
}

void MainWindow::on_playerwidget_firstRequested() { playRecording(m_selection->first()); }
void MainWindow::on_playerwidget_playRequested() { playRecording(m_selection->first()); }
void MainWindow::on_playerwidget_lastRequested() { playRecording(m_selection->last()); }
void MainWindow::on_playerwidget_prevRequested() { playRecording(m_selection->previous(m_player->recording())); }
void MainWindow::on_playerwidget_nextRequested() { playRecording(m_selection->next(m_player->recording())); }

void MainWindow::on_playerwidget_finished()
{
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
    dropRowOfGoneRecording();
}

void MainWindow::on_actAudioDevices_triggered()
{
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
    if (m_dlgPreferences)
        m_dlgPreferences->deleteLater();
    m_dlgPreferences = new dlgPreferences(this);
    connect(m_dlgPreferences, &dlgPreferences::settingsChanged, this, &MainWindow::on_dlgPreferences_settingsChanged,
        Qt::QueuedConnection);
    m_dlgPreferences->show();
}

void MainWindow::on_dlgPreferences_settingsChanged()
{
    // The scanners read the line-name rule at each scan start themselves.
    m_player->reloadSettings();
    m_session->setKeepWatching(Settings::Preferences::readWatchAfterScan());
}

void MainWindow::showContextMenu(const QPoint &position)
{
    QMenu menu(this);
    menu.addAction(m_actPlay);
    menu.addSeparator();
    menu.addAction(m_actProperties);
    menu.addAction(m_actShowInExplorer);
    menu.addSeparator();
    menu.addAction(m_ui->actAnalyzeSelectedRecordings);
    menu.addAction(m_ui->actCopySelectedRecordings);
    menu.addAction(m_ui->actAppendRecordingsWithTimestamping);
    menu.addAction(m_ui->actEmailSelectedRecordings);
    menu.addAction(m_ui->actEditSelectedRecordings);
    menu.addAction(m_ui->actExportData);
    menu.addAction(m_actContextTranscribe);
    menu.exec(m_ui->the_table->viewport()->mapToGlobal(position));
}

// --- commands ---------------------------------------------------------------

void MainWindow::on_actFileMode_triggered()
{
    m_session->cache()->clear();
}

void MainWindow::on_actDropCache_triggered()
{
    m_session->cache()->clear();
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
    m_ui->splTable->setSizes({total * 4 / 5, total - total * 4 / 5});
}

void MainWindow::on_actAutosizeColumns_triggered()
{
    m_table->autosizeColumns();
}

void MainWindow::on_actChooseColumns_triggered()
{
    dlgColumns dialog(m_ui->the_table, this);
    if (dialog.exec() == QDialog::Accepted)
        m_table->setColumnVisibility(dialog.visibility());
}

void MainWindow::on_actResetColumns_triggered()
{
    if (QMessageBox::question(this, tr("Reset columns state"),
            tr("Reset columns widths and visibility to default state?"))
        == QMessageBox::Yes)
        m_table->resetColumns();
}

void MainWindow::on_actFullScreenMode_triggered()
{
    if (m_ui->actFullScreenMode->isChecked())
        showFullScreen();
    else
        showNormal();
}

void MainWindow::on_actAbout_triggered()
{
    dlgAbout dialog(this);
    dialog.exec();
}

void MainWindow::showError(const QString &text)
{
    QMessageBox::critical(this, tr("Error"), text);
}
