/*
 * Turns the scan filter panel's controls into a DefaultRecordingsFilter::Config and back, and
 * keeps the panel's list of line names. getConfig reads every control. applyConfig writes them
 * too, but selects lines only once the list has been filled, and returns false until then so that
 * the caller can try again. Each change of folder passed to setFolder empties the list and
 * restarts a one-second single-shot timer, which then fills the list from the folder's
 * sub-folders. insertLine adds names that come from scans. A repeating 300 ms timer runs updateUI,
 * which enables and disables controls from the check marks.
 */
#include "FolderScanFiltersWidget.h"

#include "RecordingTextFormats.h"
#include "ui_FolderScanFiltersWidget.h"

#include <QDebug>
#include <QDir>
#include <QSet>

namespace {

// The timer is single-shot and restarted on every change, so a path typed character by character
// is read once, a second after the last change.
constexpr int kFillDelayMs = 1000;
constexpr int kUpdateIntervalMs = 300;
// The "All days" start. With an end date far enough ahead, it means no date filtering.
const QDate kFirstDay(1970, 1, 1);
const QTime kDayStart(0, 0);

/// The ranges that mean "no date filter": the first day and a far future.
bool isOpenDateRange(const QDate &from, const QDate &to)
{
    // The open test asks for 18 years ahead, while All days sets 20. A range saved by All days in
    // year Y ends on 1 January of Y+20, so it still counts as open up to year Y+2.
    return from == kFirstDay && to >= QDate(QDate::currentDate().year() + 18, 1, 1);
}

bool isWholeDay(const QTime &from, const QTime &to)
{
    // The test is to the second. The 23:59:59.999 that Any time sets passes it, while any end
    // before 23:59:59 turns time filtering on.
    return from == kDayStart && to >= QTime(23, 59, 59);
}

} // namespace

FolderScanFiltersWidget::FolderScanFiltersWidget(QWidget *parent)
    : QWidget(parent),
      m_ui(std::make_unique<Ui::FolderScanFiltersWidget>()),
      m_fillTimer(new QTimer(this)),
      m_updateTimer(new QTimer(this))
{
    m_ui->setupUi(this);
    m_fillTimer->setObjectName(QStringLiteral("fillTimer"));
    m_fillTimer->setSingleShot(true);
    m_fillTimer->setInterval(kFillDelayMs);
    connect(m_fillTimer, &QTimer::timeout, this, &FolderScanFiltersWidget::on_btnFillLineList_clicked);
    m_updateTimer->setInterval(kUpdateIntervalMs);
    connect(m_updateTimer, &QTimer::timeout, this, &FolderScanFiltersWidget::updateUI);
    m_updateTimer->start();
}

FolderScanFiltersWidget::~FolderScanFiltersWidget() = default;

DefaultRecordingsFilter::Config FolderScanFiltersWidget::getConfig() const
{
    DefaultRecordingsFilter::Config config;
    config.dateFrom = m_ui->datFromDate->date();
    config.dateTo = m_ui->datToDate->date();
    // Neither enable flag has a check box. Both are derived from the edits: the open date range
    // and the whole day mean off.
    config.enableDateFiltering = !isOpenDateRange(config.dateFrom, config.dateTo);
    config.timeFrom = m_ui->timFromTime->time();
    config.timeTo = m_ui->timToTime->time();
    config.enableTimeFiltering = !isWholeDay(config.timeFrom, config.timeTo);
    config.applyTimeToEachDay = m_ui->optApplyTimeToEachDay->isChecked();
    config.enableContentFiltering = m_ui->grpFilterByContents->isChecked();
    config.content = m_ui->linSearchString->text().toStdString();
    config.minLength = m_ui->spnMinRecordingLength->value();
    // Index 0 leaves the direction empty, and applyConfig turns an empty direction back into index
    // 0.
    switch (m_ui->cmbRecordingDirection->currentIndex()) {
    case 1:
        config.direction = incoming;
        break;
    case 2:
        config.direction = outgoing;
        break;
    default:
        break;
    }
    config.useRegex = m_ui->chkUseRegexps->isChecked();
    // No control sets this, so content matching ignores case in every configuration built here.
    config.caseSensitive = false;
    config.searchDepth = m_ui->spnSearchDepth->value();
    config.xavStructureOnly = m_ui->chkXAVFolderStructureOnly->isChecked();
    config.pelluxMode = m_ui->chkPelluxPaths->isChecked();
    // Only selected items are stored, by their text. A stored name that the list lacks when the
    // configuration comes back selects nothing.
    for (int i = 0; i < m_ui->lstLines->count(); ++i) {
        const QListWidgetItem *line = m_ui->lstLines->item(i);
        if (line->isSelected())
            config.selectedLines.push_back(line->text().toStdString());
    }
    // The selection is stored even when "All lines" is checked; this flag alone switches it off.
    config.enableLinesList = !m_ui->chkAllLines->isChecked();
    return config;
}

bool FolderScanFiltersWidget::applyConfig(const DefaultRecordingsFilter::Config &config)
{
    QStringList lines;
    for (const std::string &line : config.selectedLines)
        lines << QString::fromStdString(line);
    // An empty direction is logged as -1.
    qDebug().nospace() << "Filter configuration: dates " << config.dateFrom << " - " << config.dateTo << " ("
                       << config.enableDateFiltering << "), times " << config.timeFrom << " - " << config.timeTo
                       << " (" << config.enableTimeFiltering << ", each day " << config.applyTimeToEachDay
                       << "), contents " << config.enableContentFiltering << " \"" << config.content.c_str()
                       << "\" regex " << config.useRegex << " min length " << config.minLength << " direction "
                       << (config.direction ? int(*config.direction) : -1) << ", depth " << config.searchDepth
                       << ", XAV " << config.xavStructureOnly << ", Pellux " << config.pelluxMode << ", lines list "
                       << config.enableLinesList << " " << lines;

    // The edits keep their value when given a null date or an invalid time.
    if (config.dateFrom.isValid())
        m_ui->datFromDate->setDate(config.dateFrom);
    if (config.dateTo.isValid())
        m_ui->datToDate->setDate(config.dateTo);
    if (config.timeFrom.isValid())
        m_ui->timFromTime->setTime(config.timeFrom);
    if (config.timeTo.isValid())
        m_ui->timToTime->setTime(config.timeTo);
    // Both radio buttons are set, so that a configuration taken out comes back in unchanged.
    (config.applyTimeToEachDay ? m_ui->optApplyTimeToEachDay : m_ui->optApplyTimeToStartEndDays)->setChecked(true);
    m_ui->grpFilterByContents->setChecked(config.enableContentFiltering);
    m_ui->chkUseRegexps->setChecked(config.useRegex);
    m_ui->spnMinRecordingLength->setValue(config.minLength);
    m_ui->linSearchString->setText(QString::fromStdString(config.content));
    // This is the reverse of getConfig: empty becomes 0, incoming becomes 1 and any other
    // direction becomes 2.
    m_ui->cmbRecordingDirection->setCurrentIndex(!config.direction ? 0 : *config.direction == incoming ? 1 : 2);
    m_ui->spnSearchDepth->setValue(config.searchDepth);
    m_ui->chkXAVFolderStructureOnly->setChecked(config.xavStructureOnly);
    m_ui->chkPelluxPaths->setChecked(config.pelluxMode);
    m_ui->chkAllLines->setChecked(!config.enableLinesList);

    // The controls above are set even on this path. Only the selection waits for a filled list;
    // MainWindow keeps calling again until this returns true.
    if (!m_linesFilled)
        return false;
    // Names match exactly here, case included. This differs from insertLine, which ignores case.
    const QSet<QString> wanted(lines.cbegin(), lines.cend());
    for (int i = 0; i < m_ui->lstLines->count(); ++i) {
        QListWidgetItem *line = m_ui->lstLines->item(i);
        line->setSelected(wanted.contains(line->text()));
    }
    return true;
}

void FolderScanFiltersWidget::setFolder(const QString &folder)
{
    // The main window passes the same text again and again. Only a different text clears the list,
    // marks it unfilled and restarts the fill timer.
    if (folder != m_folder) {
        m_ui->lstLines->clear();
        m_linesFilled = false;
        m_fillTimer->start();
    }
    m_folder = folder;
}

void FolderScanFiltersWidget::on_btnFillLineList_clicked()
{
    m_ui->lstLines->clear();
    // QDir of an empty path means the working folder, so an empty path is refused before QDir is
    // asked.
    const QDir folder(m_folder);
    // A missing folder leaves m_linesFilled false, so applyConfig keeps returning false.
    if (m_folder.isEmpty() || !folder.exists())
        return;
    // Only sub-folders are listed, sorted by name, and names that start with a dot are skipped.
    const QStringList names = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        if (!name.startsWith(QLatin1Char('.')))
            m_ui->lstLines->addItem(name);
    }
    // This is set even when the folder has no sub-folders, so a stored selection can then be
    // applied, with nothing selected.
    m_linesFilled = true;
}

void FolderScanFiltersWidget::insertLine(const QString &lineName)
{
    for (int i = 0; i < m_ui->lstLines->count(); ++i) {
        // Names are compared ignoring case, so "Line1" and "line1" from two scans give one entry.
        if (m_ui->lstLines->item(i)->text().compare(lineName, Qt::CaseInsensitive) == 0)
            return;
    }
    m_ui->lstLines->addItem(lineName);
}

void FolderScanFiltersWidget::clearLines()
{
    m_ui->lstLines->clear();
}

void FolderScanFiltersWidget::setTimeFormat24(bool on)
{
    const QString pattern = timeDisplayPattern(on);
    m_ui->timFromTime->setDisplayFormat(pattern);
    m_ui->timToTime->setDisplayFormat(pattern);
}

void FolderScanFiltersWidget::on_btnToday_clicked()
{
    m_ui->datFromDate->setDate(QDate::currentDate());
    // The end date is copied from the start date, so the range covers exactly that day.
    m_ui->datToDate->setDate(m_ui->datFromDate->date());
}

void FolderScanFiltersWidget::on_btnYesterday_clicked()
{
    m_ui->datFromDate->setDate(QDate::currentDate().addDays(-1));
    m_ui->datToDate->setDate(m_ui->datFromDate->date());
}

void FolderScanFiltersWidget::on_btnAllDays_clicked()
{
    m_ui->datFromDate->setDate(kFirstDay);
    // Twenty years ahead, which is past the 18-year threshold of isOpenDateRange, so getConfig
    // turns date filtering off.
    m_ui->datToDate->setDate(QDate(QDate::currentDate().year() + 20, 1, 1));
}

void FolderScanFiltersWidget::on_btnAnyTime_clicked()
{
    m_ui->timFromTime->setTime(kDayStart);
    // With .999 the last second of the day is included too.
    m_ui->timToTime->setTime(QTime(23, 59, 59, 999));
}

void FolderScanFiltersWidget::on_btnThisHour_clicked()
{
    const int hour = QTime::currentTime().hour();
    m_ui->timFromTime->setTime(QTime(hour, 0));
    m_ui->timToTime->setTime(QTime(hour, 59, 59, 999));
    // This hour also narrows the dates to today.
    on_btnToday_clicked();
}

void FolderScanFiltersWidget::on_btnSelectAllLines_clicked()
{
    m_ui->lstLines->selectAll();
}

void FolderScanFiltersWidget::on_btnSelectNoLines_clicked()
{
    m_ui->lstLines->clearSelection();
}

void FolderScanFiltersWidget::updateUI()
{
    const bool xavStructure = m_ui->chkXAVFolderStructureOnly->isChecked();
    // Pellux paths make sense only together with the XAV folder structure.
    m_ui->chkPelluxPaths->setEnabled(xavStructure);
    // Judged from the check marks, not from isEnabled(): the whole panel is
    // disabled while a scan runs.
    const bool pellux = xavStructure && m_ui->chkPelluxPaths->isChecked();
    // In Pellux mode the line selection is unavailable, and the XAV box is locked so that it can't
    // be unchecked underneath Pellux.
    m_ui->fraAllSelected->setEnabled(!pellux);
    const bool lines = !pellux && !m_ui->chkAllLines->isChecked();
    m_ui->lstLines->setEnabled(lines);
    m_ui->btnSelectAllLines->setEnabled(lines);
    m_ui->btnSelectNoLines->setEnabled(lines);
    m_ui->chkXAVFolderStructureOnly->setEnabled(!pellux);
}
