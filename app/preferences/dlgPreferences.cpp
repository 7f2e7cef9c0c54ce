/*
 * Edits the program's preferences in a tabbed dialog. It covers paths, the transcription command,
 * DTMF detector values, folder line naming, table rows, e-mail text, waveform colours and filter
 * bands. load copies the stored values into the form at construction. Apply writes every field
 * back and emits settingsChanged, and Save does the same and then closes. DTMF values are read
 * from and written to ini files, and each colour is held in its button's palette until it is
 * applied.
 */
#include "dlgPreferences.h"
#include "ui_dlgPreferences.h"

#include "ConfigurationExceptions.h"

#include "DetectorConfigFiles.h"
#include "FilterBandSettings.h"
#include "FilterSettingsWidget.h"
#include "ProgramSettings.h"
#include "RecentsList.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

#include <exception>
#include <stdexcept>

namespace {

QString chooserStart() { return QDir::homePath(); }

std::filesystem::path toPath(const QString &path) { return std::filesystem::path(path.toStdString()); }

QString iniFilter()
{
    return QCoreApplication::translate("dlgPreferences", "Audio logger config file (*.ini)");
}

/// The page shown when the dialog was last used in this session.
QString &lastPageName()
{
    // The name is static, so it survives closing the dialog but not restarting the program.
    static QString name;
    return name;
}

/// The button's palette holds its colour (read back from there); the style
/// sheet repeats it, as a style sheet's own background hides the palette's.
void paintColorButton(QPushButton *button, const QColor &color)
{
    button->setStyleSheet(QStringLiteral("border:1px solid black; background-color: %1;").arg(color.name()));
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, color);
    button->setPalette(palette);
}

} // namespace

dlgPreferences::dlgPreferences(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::dlgPreferences>())
    , m_loggerIniPath(loggerConfigFilePath(LoggerIni))
{
    // Order matters. Ranges are set before load so stored values are not clamped to the form's
    // default ranges. The band editors must exist before load fills them. The page is chosen last.
    ui->setupUi(this); // connects the on_..._clicked slots by name
    setDtmfRanges();
    addFilterEditors();
    load();
    for (const ColorButton &entry : colorButtonRoles())
        connect(entry.button, &QPushButton::clicked, this, &dlgPreferences::on_colorframe_change);
    openOnPage();
}

dlgPreferences::~dlgPreferences() = default;

// --- form -------------------------------------------------------------------

void dlgPreferences::setDtmfRanges()
{
    // The fields offer exactly what reading a DTMF file accepts.
    ui->spnDTMFChunkSize->setRange(0, kMaxDtmfLength);
    ui->spnDTMFStep->setRange(kMinDtmfStep, kMaxDtmfLength);
    ui->spnDTMFThreshold->setRange(0, kMaxDtmfValue);
    ui->spnDTMFMinToneLength->setRange(0, kMaxDtmfLength);
    ui->spnDTMFDigitRelativeThreshold->setRange(0, kMaxDtmfValue);
    ui->spnDTMFInterdigitDelay->setRange(0, kMaxDtmfValue);
    ui->spnDTMFAnalysisInterval->setRange(0, kMaxAnalysisSeconds);
}

void dlgPreferences::addFilterEditors()
{
    for (FilterSettingsWidget *&band : m_filterWidgets) {
        // The editor is created without a parent; adding it to the layout reparents it to the
        // layout's widget, which then owns it.
        band = new FilterSettingsWidget;
        band->setMinimumSize(150, 20);
        ui->layFilterBands->addWidget(band);
    }
}

std::array<dlgPreferences::ColorButton, WaveColors::RoleCount> dlgPreferences::colorButtonRoles() const
{
    // Each entry links a button to the colour role it edits. The list is used to connect, paint
    // and read back the buttons.
    return { {
        {ui->fraWaveColor_Background, WaveColors::Background},
        {ui->fraWaveColor_Waveform, WaveColors::Waveform},
        {ui->fraWaveColor_WaveformPreview, WaveColors::Preview},
        {ui->fraWaveColor_Axis, WaveColors::Axis},
        {ui->fraWaveColor_Ticks, WaveColors::Ticks},
        {ui->fraWaveColor_Timeline, WaveColors::Timeline},
        {ui->fraWaveColor_TimelineBackground, WaveColors::TimelineBack},
        {ui->fraWaveColor_PositionMarker, WaveColors::PositionMarker},
    } };
}

void dlgPreferences::openOnPage()
{
    // A disabled page has nothing to change: never open on it.
    QTabWidget *tabs = ui->tabWidget;
    int open = -1;
    for (int i = 0; i < tabs->count(); ++i) {
        const QWidget *page = tabs->widget(i);
        // The first enabled page is the fallback, and an enabled page with the last page's name
        // replaces it. With A disabled, B and C enabled, and last page C, the dialog opens on C;
        // with no last page, it opens on B.
        if (page->isEnabled() && (open < 0 || page->objectName() == lastPageName()))
            open = i;
    }
    // If every page is disabled, the current index is left alone.
    if (open >= 0)
        tabs->setCurrentIndex(open);
    // This is connected after setCurrentIndex, so only later page changes are remembered.
    connect(tabs, &QTabWidget::currentChanged, this,
        [tabs](int index) { lastPageName() = index < 0 ? QString() : tabs->widget(index)->objectName(); });
}

// --- values -----------------------------------------------------------------

void dlgPreferences::load()
{
    ui->linAuEditor->setText(Settings::Preferences::readSoundEditor());
    ui->linStockAudio->setText(Settings::Preferences::readStockAudio());
    ui->linOrganizationFile->setText(Settings::Preferences::readOrganizationFile());

    ui->cmbTranscribeUtility->clear();
    ui->cmbTranscribeUtility->addItems(Settings::Transcription::readTranscribeUtilitiesList());
    ui->cmbTranscribeUtility->setEditText(Settings::Transcription::readTranscribeUtility());
    ui->chkDumpSTDERR->setChecked(Settings::Transcription::readDumpSTDERR());

    // mayCreate true selects readDtmfSettings, while the import buttons use
    // readExistingDtmfSettings.
    importDtmf(dtmfConfigFilePath(), true);
    setLineNameAdjustment(Settings::Preferences::readLineNameAdjustment());
    ui->chkWatchAfterScan->setChecked(Settings::Preferences::readWatchAfterScan());
    ui->spnMaxTableRows->setValue(Settings::Preferences::readMaxTableRows());

    ui->linSubject->setText(Settings::Email::readMessageSubject());
    ui->txtBody->setPlainText(Settings::Email::readMessageBody());

    setColorButtons(readWaveColors());
    const FilterBands bands = readFilterBands();
    // The loop runs to bands.size(), so m_filterWidgets must hold at least that many editors.
    for (std::size_t i = 0; i < bands.size(); ++i)
        m_filterWidgets[i]->setBand(bands[i]);
}

void dlgPreferences::on_btnApply_clicked()
{
    Settings::Preferences::saveSoundEditor(ui->linAuEditor->text());
    Settings::Preferences::saveStockAudio(ui->linStockAudio->text());
    Settings::Preferences::saveOrganizationFile(ui->linOrganizationFile->text());

    const QString command = ui->cmbTranscribeUtility->currentText();
    Settings::Transcription::saveTranscribeUtility(command);
    Settings::Transcription::saveDumpSTDERR(ui->chkDumpSTDERR->isChecked());
    // The list is rebuilt from the combo's items and then given the current command before it is
    // saved, so a typed command is included.
    RecentsList commands;
    QStringList entries;
    for (int i = 0; i < ui->cmbTranscribeUtility->count(); ++i)
        entries.append(ui->cmbTranscribeUtility->itemText(i));
    commands.setPaths(entries);
    commands.add(command);
    Settings::Transcription::saveTranscribeUtilitiesList(commands.paths());

    // A refused "DTMF.ini" is reported, and the other settings are still
    // stored: they do not depend on it.
    reportWriteFailure([this] { writeDtmfSettings(dtmfConfigFilePath(), dtmfFields()); });

    Settings::Preferences::saveLineNameAdjustment(lineNameAdjustment());
    Settings::Preferences::saveWatchAfterScan(ui->chkWatchAfterScan->isChecked());
    Settings::Preferences::saveMaxTableRows(ui->spnMaxTableRows->value());
    saveWaveColors(colorButtons());
    Settings::Email::saveMessageSubject(ui->linSubject->text());
    Settings::Email::saveMessageBody(ui->txtBody->toPlainText());
    FilterBands bands;
    for (std::size_t i = 0; i < bands.size(); ++i)
        bands[i] = m_filterWidgets[i]->band();
    saveFilterBands(bands);

    // Emitted after every value is stored, even when the DTMF file could not be written.
    Q_EMIT settingsChanged();
}

void dlgPreferences::on_btnSave_clicked()
{
    // Apply never stops early, so the dialog closes even after a reported DTMF write failure.
    on_btnApply_clicked();
    accept();
}

void dlgPreferences::on_btnCancel_clicked() { reject(); }

DtmfSettings dlgPreferences::dtmfFields() const
{
    DtmfSettings settings; // the standard frequencies
    settings.chunkSize = int(ui->spnDTMFChunkSize->value());
    settings.step = int(ui->spnDTMFStep->value());
    settings.threshold = float(ui->spnDTMFThreshold->value());
    settings.minToneLength = int(ui->spnDTMFMinToneLength->value());
    settings.digitRelativeThreshold = float(ui->spnDTMFDigitRelativeThreshold->value());
    settings.interdigitDelay = float(ui->spnDTMFInterdigitDelay->value());
    settings.analysisInterval = float(ui->spnDTMFAnalysisInterval->value());
    return settings;
}

void dlgPreferences::setDtmfFields(const DtmfSettings &settings)
{
    ui->spnDTMFChunkSize->setValue(settings.chunkSize);
    ui->spnDTMFStep->setValue(settings.step);
    ui->spnDTMFThreshold->setValue(settings.threshold);
    ui->spnDTMFMinToneLength->setValue(settings.minToneLength);
    ui->spnDTMFDigitRelativeThreshold->setValue(settings.digitRelativeThreshold);
    ui->spnDTMFInterdigitDelay->setValue(settings.interdigitDelay);
    ui->spnDTMFAnalysisInterval->setValue(settings.analysisInterval);
}

WaveColors dlgPreferences::colorButtons() const
{
    WaveColors colors;
    for (const ColorButton &entry : colorButtonRoles())
        colors[entry.role] = entry.button->palette().color(QPalette::Button);
    return colors;
}

void dlgPreferences::setColorButtons(const WaveColors &colors)
{
    // A tab titled with the translated "Scope color" must exist; otherwise this throws
    // std::logic_error, which load does not catch.
    int colorsPage = -1;
    for (int i = 0; i < ui->tabWidget->count(); ++i) {
        if (ui->tabWidget->tabText(i) == tr("Scope color"))
            colorsPage = i;
    }
    if (colorsPage < 0)
        throw std::logic_error("Can't find the Colors tab!");
    for (const ColorButton &entry : colorButtonRoles())
        paintColorButton(entry.button, colors[entry.role]);
}

int dlgPreferences::lineNameAdjustment() const
{
    // Always is 2, Only if empty is 1, and anything else is 0.
    if (ui->radFolderLine_Always->isChecked())
        return 2;
    return ui->radFolderLine_OnlyIfEmpty->isChecked() ? 1 : 0;
}

void dlgPreferences::setLineNameAdjustment(int mode)
{
    // Any value other than 1 or 2 checks the Never button.
    QRadioButton *chosen = mode == 1 ? ui->radFolderLine_OnlyIfEmpty
        : mode == 2                  ? ui->radFolderLine_Always
                                     : ui->radFolderLine_Never;
    chosen->setChecked(true);
}

// --- paths ------------------------------------------------------------------

void dlgPreferences::on_btnBrowseForAuEditor_clicked()
{
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Select .au files editor executable"), chooserStart(), tr("All files (*)"));
    // A cancelled chooser returns an empty path and leaves the field as it was.
    if (!path.isEmpty())
        ui->linAuEditor->setText(path);
}

void dlgPreferences::on_btnBrowseForStockAudio_clicked()
{
    const QString path = QFileDialog::getExistingDirectory(this, tr("Select stock audio path"),
        chooserStart(), QFileDialog::ShowDirsOnly);
    if (!path.isEmpty())
        ui->linStockAudio->setText(path);
}

void dlgPreferences::on_btnBrowseForOrganizationFile_clicked()
{
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Select organization .au file"), chooserStart(), tr("Au files (*.au)"));
    if (!path.isEmpty())
        ui->linOrganizationFile->setText(path);
}

// --- DTMF -------------------------------------------------------------------

void dlgPreferences::importDtmf(const std::filesystem::path &path, bool mayCreate)
{
    try {
        // The fields change only when the whole read succeeds; on failure they keep their values
        // and a message box is shown.
        setDtmfFields(mayCreate ? readDtmfSettings(path) : readExistingDtmfSettings(path));
    } catch (const Configuration::ValueOutOfRangeError &error) {
        // Not a matter of permissions: say which setting and what it may be.
        qWarning().noquote() << "Reading DTMF settings failed:" << error.what();
        showFailure(tr("Can't read from the file!\n") + QString::fromStdString(error.what()));
    } catch (const std::exception &error) {
        qWarning().noquote() << "Reading DTMF settings failed:" << error.what();
        showFailure(tr("Can't read from the file!\nPlease check if you have sufficient permissions."));
    }
}

void dlgPreferences::showFailure(const QString &text)
{
    QMessageBox::critical(this, tr("Error"), text, QMessageBox::Ok);
}

// Runs the writer and turns any std::exception into a logged warning and an error box. It returns
// whether the write succeeded, though the callers here ignore the result.
template <typename Write> bool dlgPreferences::reportWriteFailure(Write &&write)
{
    try {
        write();
        return true;
    } catch (const std::exception &error) {
        qWarning().noquote() << "Writing DTMF settings failed:" << error.what();
        showFailure(tr("Can't write to the file!\nPlease check if you have sufficient permissions."));
        return false;
    }
}

void dlgPreferences::on_btnDTMFImportFromFile_clicked()
{
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Select .ini file with DTMF settings"), chooserStart(), iniFilter());
    if (!path.isEmpty())
        importDtmf(toPath(path), false);
}

void dlgPreferences::on_btnDTMFExportToFile_clicked()
{
    const QString path
        = QFileDialog::getSaveFileName(this, tr("Choose output .ini file name"), chooserStart(), iniFilter());
    if (!path.isEmpty())
        reportWriteFailure([&] { writeDtmfSettings(toPath(path), dtmfFields()); });
}

void dlgPreferences::on_btnDTMFImportFromLoggerINI_clicked() { importDtmf(m_loggerIniPath, false); }

void dlgPreferences::on_btnDTMFExportToLoggerINI_clicked()
{
    reportWriteFailure(
        [this] { writeDtmfSettingsWithBackup(m_loggerIniPath, dtmfBackupFilePath(), dtmfFields()); });
}

// Resets the form only; nothing is written until Apply or an export.
void dlgPreferences::on_btnDTMFDefaults_clicked() { setDtmfFields(DtmfSettings()); }

// --- transcription and colours ------------------------------------------------

void dlgPreferences::on_btnRevertTranscribeUtilityToDefault_clicked()
{
    // Only the form changes here; Apply stores it.
    ui->cmbTranscribeUtility->clear();
    ui->cmbTranscribeUtility->addItems(Settings::Transcription::transcribeUtilitiesListDefault());
    ui->cmbTranscribeUtility->setEditText(Settings::Transcription::transcribeUtilityDefault());
    ui->chkDumpSTDERR->setChecked(false);
}

// Repaints the buttons with the view's initial colours; they are saved only on Apply.
void dlgPreferences::on_btnWaveColor_Defaults_clicked() { setColorButtons(WaveColors()); }

void dlgPreferences::on_colorframe_change()
{
    // The cast yields null for any sender that is not a button, and such a call is ignored.
    auto *button = qobject_cast<QPushButton *>(sender());
    // The chooser starts at white, not at the button's colour. A cancelled chooser returns an
    // invalid colour, and the button is left as it was.
    const QColor color = QColorDialog::getColor(Qt::white, nullptr, QString());
    if (button && color.isValid())
        paintColorButton(button, color);
}
