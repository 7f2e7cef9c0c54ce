/*
 * Builds the preferences dialog in code as eight tabs of widgets whose object names let
 * connectSlotsByName wire the on_<name>_clicked slots. load() fills the widgets from the program
 * settings, the DTMF ini file, the wave colours and the filter bands. Apply writes them all back
 * and emits settingsChanged, OK applies and then accepts, and Cancel rejects without storing
 * anything. DTMF values can also be imported from, or exported to, a chosen ini file or the logger
 * ini, which is written with a backup. Read and write failures are logged and shown in a message
 * box instead of leaving the slots. The colour buttons keep their colour in their palette, which
 * is where it is read back from.
 */
#include "dlgPreferences.h"

#include "ConfigurationExceptions.h"

#include "DetectorConfigFiles.h"
#include "FilterBandSettings.h"
#include "FilterSettingsWidget.h"
#include "ProgramSettings.h"
#include "RecentsList.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

namespace {

// The file filter shared by the DTMF import and export choosers.
const QString kIniFilter = QStringLiteral("Audio logger config file (*.ini)");

// Every file and folder chooser in the dialog opens in the user's home directory.
QString chooserStart() { return QDir::homePath(); }

// Goes through toStdString, so the path is built from the QString's UTF-8 bytes.
std::filesystem::path toPath(const QString &path) { return std::filesystem::path(path.toStdString()); }

// The object name is what connectSlotsByName matches, so "btnSave" reaches on_btnSave_clicked; a
// renamed button is silently left unconnected.
QPushButton *namedButton(const QString &text, const char *name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(QLatin1String(name));
    return button;
}

// Names any widget and returns it with its own type, so a creation and its naming fit in one
// expression.
template <typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// An empty named page; the tab widget takes ownership of it when it is added.
QWidget *page(const char *name)
{
    auto *widget = new QWidget;
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A modal error box with only an OK button, which blocks until it is dismissed.
void showFailure(QWidget *parent, const QString &text)
{
    QMessageBox::critical(parent, QStringLiteral("Error"), text, QMessageBox::Ok);
}

// The generic texts, used when the failure gives no more specific reason to show.
const QString kReadFailure = QStringLiteral("Can't read from the file!\nPlease check if you have sufficient permissions.");
const QString kWriteFailure = QStringLiteral("Can't write to the file!\nPlease check if you have sufficient permissions.");

// Serves both as the colour tab's title and as the key setColorButtons looks that tab up by, so
// both uses must stay this one string.
const QString kColorsTabTitle = QStringLiteral("Scope color");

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

// The logger ini path is resolved once, here; both logger-ini DTMF buttons use this stored path.
dlgPreferences::dlgPreferences(QWidget *parent)
    : QDialog(parent)
    , m_loggerIniPath(loggerConfigFilePath(LoggerIni))
{
    setObjectName(QStringLiteral("dlgPreferences"));
    setWindowTitle(QStringLiteral("Tessmar preferences"));
    resize(609, 512);

    // Tab indexes follow the addTab order, and index 0 opens the dialog on the disabled dialing
    // page.
    m_tabs = named(new QTabWidget, "tabWidget");
    m_tabs->addTab(buildDialingPage(), QStringLiteral("Dialing rules and decoding"));
    m_tabs->addTab(buildPathsPage(), QStringLiteral("File paths"));
    m_tabs->addTab(buildDtmfPage(), QStringLiteral("DTMF"));
    m_tabs->addTab(buildTranscribePage(), QStringLiteral("Transcribe"));
    m_tabs->addTab(buildMiscPage(), QStringLiteral("Misc"));
    m_tabs->addTab(buildEmailPage(), QStringLiteral("E-mail"));
    m_tabs->addTab(buildFiltersPage(), QStringLiteral("Processing"));
    m_tabs->addTab(buildColorsPage(), kColorsTabTitle);
    m_tabs->setCurrentIndex(0);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    // These three names bind the buttons to on_btnSave_clicked, on_btnCancel_clicked and
    // on_btnApply_clicked.
    buttons->addWidget(namedButton(QStringLiteral("&OK"), "btnSave"));
    buttons->addWidget(namedButton(QStringLiteral("&Cancel"), "btnCancel"));
    buttons->addWidget(namedButton(QStringLiteral("&Apply"), "btnApply"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);

    // Must run after every build…Page call, because it writes through the widget pointers those
    // calls set.
    load();
    // The colour buttons' names match no slot, so each one is connected by hand to one shared
    // slot, which tells them apart through sender().
    for (const ColorButton &entry : m_colorButtons)
        connect(entry.button, &QPushButton::clicked, this, &dlgPreferences::on_colorframe_change);
    // Needs every named widget to exist and to be a child of the dialog by now, which the layouts
    // installed above ensure.
    QMetaObject::connectSlotsByName(this);
}

dlgPreferences::~dlgPreferences() = default;

// --- pages ------------------------------------------------------------------

QWidget *dlgPreferences::buildDialingPage()
{
    // Not in use in this program: shown, but neither loaded nor stored.
    QWidget *widget = page("tabDialing");
    // Three empty group boxes, there only to fill the page.
    auto *layout = new QVBoxLayout(widget);
    for (const QString &title : {QStringLiteral("Dialing rules"), QStringLiteral("Call decoding"),
             QStringLiteral("Analysis parameters")})
        layout->addWidget(new QGroupBox(title));
    // Disabling the page also disables every widget on it.
    widget->setEnabled(false);
    return widget;
}

QWidget *dlgPreferences::buildPathsPage()
{
    QWidget *widget = page("tabPaths");
    auto *grid = new QGridLayout(widget);
    // Label in column 0, field in column 1, "Browse..." in column 2; each button's name matches
    // one of the on_btnBrowseFor…_clicked slots.
    const auto addRow = [grid](int row, const QString &label, QLineEdit *edit, const char *buttonName) {
        grid->addWidget(new QLabel(label), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(namedButton(QStringLiteral("Browse..."), buttonName), row, 2);
    };
    m_linAuEditor = named(new QLineEdit, "linAuEditor");
    m_linStockAudio = named(new QLineEdit, "linStockAudio");
    m_linOrganizationFile = named(new QLineEdit, "linOrganizationFile");
    addRow(0, QStringLiteral("Path to your AU file editor:"), m_linAuEditor, "btnBrowseForAuEditor");
    addRow(1, QStringLiteral("Stock audio data path:"), m_linStockAudio, "btnBrowseForStockAudio");
    addRow(2, QStringLiteral("Organization file:"), m_linOrganizationFile, "btnBrowseForOrganizationFile");
    // Stretching the empty row below keeps the three rows at the top of the page.
    grid->setRowStretch(3, 1);
    return widget;
}

QWidget *dlgPreferences::buildDtmfPage()
{
    QWidget *widget = page("tabDTMF");
    auto *form = new QFormLayout;
    // Every field shows two decimals, and its minimum is 0 unless given; only the step field is
    // given one, kMinDtmfStep.
    const auto field = [form](const QString &label, const char *name, double step, double maximum,
                              double minimum = 0) {
        auto *spin = named(new QDoubleSpinBox, name);
        spin->setMinimumWidth(70);
        spin->setRange(minimum, maximum);
        spin->setDecimals(2);
        spin->setSingleStep(step);
        form->addRow(label, spin);
        return spin;
    };
    // Chunk size, step, minimum tone length and analysis interval move by 1, the three thresholds
    // and delays by 0.1.
    m_spnChunkSize = field(QStringLiteral("Chunk size:"), "spnDTMFChunkSize", 1, kMaxDtmfLength);
    m_spnStep = field(QStringLiteral("Step:"), "spnDTMFStep", 1, kMaxDtmfLength, kMinDtmfStep);
    m_spnThreshold = field(QStringLiteral("Threshold:"), "spnDTMFThreshold", 0.1, kMaxDtmfValue);
    m_spnMinToneLength = field(QStringLiteral("Min tone length:"), "spnDTMFMinToneLength", 1, kMaxDtmfLength);
    m_spnDigitRelativeThreshold
        = field(QStringLiteral("Digit relative threshold:"), "spnDTMFDigitRelativeThreshold", 0.1, kMaxDtmfValue);
    m_spnInterdigitDelay = field(QStringLiteral("Interdigit delay:"), "spnDTMFInterdigitDelay", 0.1, kMaxDtmfValue);
    m_spnAnalysisInterval = field(QStringLiteral("Analysis interval:"), "spnDTMFAnalysisInterval", 1, kMaxAnalysisSeconds);

    auto *buttons = new QVBoxLayout;
    // These names bind the buttons to the matching on_btnDTMF…_clicked slots.
    buttons->addWidget(namedButton(QStringLiteral("From file..."), "btnDTMFImportFromFile"));
    buttons->addWidget(namedButton(QStringLiteral("To file..."), "btnDTMFExportToFile"));
    buttons->addWidget(namedButton(QStringLiteral("From logger.ini..."), "btnDTMFImportFromLoggerINI"));
    buttons->addWidget(namedButton(QStringLiteral("To logger.ini..."), "btnDTMFExportToLoggerINI"));
    buttons->addWidget(namedButton(QStringLiteral("Defaults"), "btnDTMFDefaults"));
    buttons->addStretch();

    // Fields on the left, the button column on the right, and the space between them absorbs any
    // extra width.
    auto *layout = new QHBoxLayout(widget);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);
    return widget;
}

QWidget *dlgPreferences::buildTranscribePage()
{
    QWidget *widget = page("tabTranscribe");
    // Only lists the placeholders for the user; nothing here substitutes them.
    auto *help = new QLabel(QStringLiteral(
        "<p><span style=\"font-size:10pt; font-weight:600;\">Substitutions:</span></p>"
        "<p><b>$APPDIR</b>: A path to where Tessmar 2 is installed;<br/>"
        "<b>$APPNAME</b>: &quot;Tessmar2&quot;;<br/>"
        "<b>$AUFILE</b>: The name of the recording file being processed.</p>"));
    help->setTextFormat(Qt::RichText);
    help->setWordWrap(true);

    m_cmbTranscribeUtility = named(new QComboBox, "cmbTranscribeUtility");
    // Editable, so a command that is not in the list can be typed, and currentText() then holds
    // what Apply stores.
    m_cmbTranscribeUtility->setEditable(true);
    m_cmbTranscribeUtility->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_cmbTranscribeUtility->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *command = new QHBoxLayout;
    command->addWidget(new QLabel(QStringLiteral("Command:")));
    // Stretch factor 1 gives the combo box all the width the label and button leave.
    command->addWidget(m_cmbTranscribeUtility, 1);
    command->addWidget(namedButton(QStringLiteral("Revert to default"), "btnRevertTranscribeUtilityToDefault"));
    m_chkDumpSTDERR = named(new QCheckBox(QStringLiteral("Append STDERR output")), "chkDumpSTDERR");

    auto *layout = new QVBoxLayout(widget);
    layout->addWidget(help);
    layout->addLayout(command);
    layout->addWidget(m_chkDumpSTDERR);
    layout->addStretch();
    return widget;
}

QWidget *dlgPreferences::buildMiscPage()
{
    QWidget *widget = page("tabMisc");
    auto *group = new QGroupBox(QStringLiteral("Use folder name as line name"));
    // The three radio buttons share one group box as their parent, so checking one unchecks the
    // others; they map to 0, 1 and 2 in lineNameAdjustment.
    m_radNever = named(new QRadioButton(QStringLiteral("Never")), "radFolderLine_Never");
    m_radOnlyIfEmpty = named(
        new QRadioButton(QStringLiteral("Only if it is not set in the recording/XML file")), "radFolderLine_OnlyIfEmpty");
    m_radAlways = named(new QRadioButton(QStringLiteral("Always")), "radFolderLine_Always");
    auto *radios = new QVBoxLayout(group);
    radios->addWidget(m_radNever);
    radios->addWidget(m_radOnlyIfEmpty);
    radios->addWidget(m_radAlways);
    m_chkWatchAfterScan = named(
        new QCheckBox(QStringLiteral("Keep watching the folder after a scan")), "chkWatchAfterScan");
    m_chkWatchAfterScan->setToolTip(QStringLiteral(
        "In file mode, new, growing, finished and deleted recordings keep showing in the table after the scan"));
    auto *layout = new QVBoxLayout(widget);
    layout->addWidget(group);
    layout->addWidget(m_chkWatchAfterScan);
    layout->addStretch();
    return widget;
}

QWidget *dlgPreferences::buildEmailPage()
{
    QWidget *widget = page("tabEmail");
    m_linSubject = named(new QLineEdit, "linSubject");
    m_txtBody = named(new QPlainTextEdit, "txtBody");
    auto *subject = new QHBoxLayout;
    subject->addWidget(new QLabel(QStringLiteral("Subject:")));
    subject->addWidget(m_linSubject);
    auto *layout = new QVBoxLayout(widget);
    layout->addLayout(subject);
    layout->addWidget(m_txtBody);
    return widget;
}

QWidget *dlgPreferences::buildFiltersPage()
{
    QWidget *widget = page("tabFilters");
    // One FilterSettingsWidget is created for each slot of m_filterWidgets.
    auto *group = named(new QGroupBox(QStringLiteral("Filters (band reject)")), "grpFilters");
    auto *bands = new QVBoxLayout(group);
    bands->setSpacing(20);
    bands->setContentsMargins(20, 20, 20, 20);
    // Loops by reference to the pointer, so each array slot receives the widget created for it.
    for (FilterSettingsWidget *&band : m_filterWidgets) {
        band = new FilterSettingsWidget;
        band->setMinimumSize(150, 20);
        bands->addWidget(band);
    }
    auto *layout = new QVBoxLayout(widget);
    layout->addWidget(group);
    layout->addStretch();
    return widget;
}

QWidget *dlgPreferences::buildColorsPage()
{
    // The page's object name is "tab"; its tab title is kColorsTabTitle.
    QWidget *widget = page("tab");
    struct Entry {
        const char *name;
        const char *label;
        WaveColors::Role role;
    };
    // Left column from the top, then the right one.
    const std::array<Entry, WaveColors::RoleCount> entries { {
        {"fraWaveColor_Background", "Background", WaveColors::Background},
        {"fraWaveColor_Waveform", "Waveform", WaveColors::Waveform},
        {"fraWaveColor_WaveformPreview", "Waveform Preview", WaveColors::Preview},
        {"fraWaveColor_Axis", "Axis", WaveColors::Axis},
        {"fraWaveColor_Ticks", "Ticks", WaveColors::Ticks},
        {"fraWaveColor_Timeline", "Timeline", WaveColors::Timeline},
        {"fraWaveColor_TimelineBackground", "Timeline background", WaveColors::TimelineBack},
        {"fraWaveColor_PositionMarker", "Position marker", WaveColors::PositionMarker},
    } };
    auto *grid = new QGridLayout;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto *button = named(new QPushButton, entries[i].name);
        // Auto-filled background, so the palette colour set by paintColorButton is painted.
        button->setAutoFillBackground(true);
        button->setFixedSize(40, 20);
        // Four rows per column pair: i = 5 gives row 1, with the button in column 2 and its label
        // in column 3.
        const int row = int(i % 4);
        const int column = int(i / 4) * 2;
        grid->addWidget(button, row, column);
        grid->addWidget(new QLabel(QLatin1String(entries[i].label)), row, column + 1);
        // Keeps the button with its role; colorButtons and setColorButtons go through this array,
        // one entry per role.
        m_colorButtons[i] = {button, entries[i].role};
    }
    // Only the label columns stretch, so the buttons keep their fixed 40×20 size.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto *reset = new QHBoxLayout;
    reset->addWidget(namedButton(QStringLiteral("Reset to defaults"), "btnWaveColor_Defaults"));
    reset->addStretch();
    auto *layout = new QVBoxLayout(widget);
    layout->addLayout(reset);
    layout->addLayout(grid);
    layout->addStretch();
    return widget;
}

// --- values -----------------------------------------------------------------

void dlgPreferences::load()
{
    m_linAuEditor->setText(Settings::Preferences::readSoundEditor());
    m_linStockAudio->setText(Settings::Preferences::readStockAudio());
    m_linOrganizationFile->setText(Settings::Preferences::readOrganizationFile());

    // Clears first so that a second load does not add the list again, and sets the edit text after
    // the items, so the saved command shows even when it is not the first entry.
    m_cmbTranscribeUtility->clear();
    m_cmbTranscribeUtility->addItems(Settings::Transcription::readTranscribeUtilitiesList());
    m_cmbTranscribeUtility->setEditText(Settings::Transcription::readTranscribeUtility());
    m_chkDumpSTDERR->setChecked(Settings::Transcription::readDumpSTDERR());

    // true selects readDtmfSettings rather than readExistingDtmfSettings; when reading fails, an
    // error box is shown and the DTMF fields keep their current values.
    importDtmf(dtmfConfigFilePath(), true);
    setLineNameAdjustment(Settings::Preferences::readLineNameAdjustment());
    m_chkWatchAfterScan->setChecked(Settings::Preferences::readWatchAfterScan());

    m_linSubject->setText(Settings::Email::readMessageSubject());
    m_txtBody->setPlainText(Settings::Email::readMessageBody());

    // Throws std::logic_error when the colour tab is missing, and nothing here catches it, so it
    // leaves the constructor.
    setColorButtons(readWaveColors());
    // Band i goes to filter widget i, in the same order Apply reads them back.
    const FilterBands bands = readFilterBands();
    for (std::size_t i = 0; i < bands.size(); ++i)
        m_filterWidgets[i]->setBand(bands[i]);
}

// Stores every tab except the disabled dialing page.
void dlgPreferences::on_btnApply_clicked()
{
    Settings::Preferences::saveSoundEditor(m_linAuEditor->text());
    Settings::Preferences::saveStockAudio(m_linStockAudio->text());
    Settings::Preferences::saveOrganizationFile(m_linOrganizationFile->text());

    // The typed command is read before the list is rebuilt, and it is stored both as the current
    // command and as an entry of the list.
    const QString command = m_cmbTranscribeUtility->currentText();
    Settings::Transcription::saveTranscribeUtility(command);
    Settings::Transcription::saveDumpSTDERR(m_chkDumpSTDERR->isChecked());
    // RecentsList is seeded with the combo box's items, in their order, and the current command is
    // then added to it, so the stored list includes that command.
    RecentsList commands;
    QStringList entries;
    for (int i = 0; i < m_cmbTranscribeUtility->count(); ++i)
        entries.append(m_cmbTranscribeUtility->itemText(i));
    commands.setPaths(entries);
    commands.add(command);
    Settings::Transcription::saveTranscribeUtilitiesList(commands.paths());

    // A refused "DTMF.ini" is reported, and the other settings are still
    // stored: they do not depend on it.
    reportWriteFailure([this] { writeDtmfSettings(dtmfConfigFilePath(), dtmfFields()); });

    Settings::Preferences::saveLineNameAdjustment(lineNameAdjustment());
    Settings::Preferences::saveWatchAfterScan(m_chkWatchAfterScan->isChecked());
    // Colours are read from the buttons' palettes, as painted by paintColorButton.
    saveWaveColors(colorButtons());
    Settings::Email::saveMessageSubject(m_linSubject->text());
    Settings::Email::saveMessageBody(m_txtBody->toPlainText());
    // Each band is taken from the filter widget at the same index.
    FilterBands bands;
    for (std::size_t i = 0; i < bands.size(); ++i)
        bands[i] = m_filterWidgets[i]->band();
    saveFilterBands(bands);

    // Emitted once, after everything else is stored, even when the DTMF file could not be written.
    Q_EMIT settingsChanged();
}

// OK closes the dialog after applying, whether or not the DTMF write succeeded.
void dlgPreferences::on_btnSave_clicked()
{
    on_btnApply_clicked();
    accept();
}

// Cancel drops only the unsaved edits; anything an earlier Apply stored stays stored.
void dlgPreferences::on_btnCancel_clicked() { reject(); }

DtmfSettings dlgPreferences::dtmfFields() const
{
    DtmfSettings settings; // the standard frequencies
    // int() truncates toward zero, so a chunk size of 12.7 in the spin box is stored as 12.
    settings.chunkSize = int(m_spnChunkSize->value());
    settings.step = int(m_spnStep->value());
    settings.threshold = float(m_spnThreshold->value());
    settings.minToneLength = int(m_spnMinToneLength->value());
    settings.digitRelativeThreshold = float(m_spnDigitRelativeThreshold->value());
    settings.interdigitDelay = float(m_spnInterdigitDelay->value());
    settings.analysisInterval = float(m_spnAnalysisInterval->value());
    return settings;
}

// setValue clamps each value into its spin box's range, so an out-of-range value from a file shows
// as that range's limit.
void dlgPreferences::setDtmfFields(const DtmfSettings &settings)
{
    m_spnChunkSize->setValue(settings.chunkSize);
    m_spnStep->setValue(settings.step);
    m_spnThreshold->setValue(settings.threshold);
    m_spnMinToneLength->setValue(settings.minToneLength);
    m_spnDigitRelativeThreshold->setValue(settings.digitRelativeThreshold);
    m_spnInterdigitDelay->setValue(settings.interdigitDelay);
    m_spnAnalysisInterval->setValue(settings.analysisInterval);
}

// Every role in m_colorButtons takes the colour of its button's palette.
WaveColors dlgPreferences::colorButtons() const
{
    WaveColors colors;
    for (const ColorButton &entry : m_colorButtons)
        colors[entry.role] = entry.button->palette().color(QPalette::Button);
    return colors;
}

// Looks for the colour tab by its title before painting and throws std::logic_error when no tab
// has it.
void dlgPreferences::setColorButtons(const WaveColors &colors)
{
    int colorsPage = -1;
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (m_tabs->tabText(i) == kColorsTabTitle)
            colorsPage = i;
    }
    if (colorsPage < 0)
        throw std::logic_error("Can't find the Colors tab!");
    for (const ColorButton &entry : m_colorButtons)
        paintColorButton(entry.button, colors[entry.role]);
}

// Always gives 2, "only if not set" gives 1, and Never, or no checked button, gives 0.
int dlgPreferences::lineNameAdjustment() const
{
    if (m_radAlways->isChecked())
        return 2;
    return m_radOnlyIfEmpty->isChecked() ? 1 : 0;
}

// Any mode other than 1 or 2 selects Never.
void dlgPreferences::setLineNameAdjustment(int mode)
{
    QRadioButton *chosen = mode == 1 ? m_radOnlyIfEmpty : mode == 2 ? m_radAlways : m_radNever;
    chosen->setChecked(true);
}

// --- paths ------------------------------------------------------------------

void dlgPreferences::on_btnBrowseForAuEditor_clicked()
{
    // An empty result means the chooser was cancelled, and the field is left as it was.
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Select .au files editor executable"), chooserStart(), QStringLiteral("All files (*)"));
    if (!path.isEmpty())
        m_linAuEditor->setText(path);
}

void dlgPreferences::on_btnBrowseForStockAudio_clicked()
{
    // Only directories can be chosen.
    const QString path = QFileDialog::getExistingDirectory(this, QStringLiteral("Select stock audio path"),
        chooserStart(), QFileDialog::ShowDirsOnly);
    if (!path.isEmpty())
        m_linStockAudio->setText(path);
}

void dlgPreferences::on_btnBrowseForOrganizationFile_clicked()
{
    // Only .au files are offered.
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Select organization .au file"), chooserStart(), QStringLiteral("Au files (*.au)"));
    if (!path.isEmpty())
        m_linOrganizationFile->setText(path);
}

// --- DTMF -------------------------------------------------------------------

void dlgPreferences::importDtmf(const std::filesystem::path &path, bool mayCreate)
{
    // mayCreate selects the reader; setDtmfFields runs only after a successful read, so the fields
    // change only when reading succeeds.
    try {
        setDtmfFields(mayCreate ? readDtmfSettings(path) : readExistingDtmfSettings(path));
    } catch (const Configuration::ValueOutOfRangeError &error) {
        // Not a matter of permissions: say which setting and what it may be.
        qWarning().noquote() << "Reading DTMF settings failed:" << error.what();
        // The out-of-range handler comes first, so its detailed message wins over the general
        // handler that follows it.
        showFailure(this, QStringLiteral("Can't read from the file!\n") + QString::fromStdString(error.what()));
    } catch (const std::exception &error) {
        qWarning().noquote() << "Reading DTMF settings failed:" << error.what();
        showFailure(this, kReadFailure);
    }
}

// Runs the write and returns true; a std::exception is logged, shown as kWriteFailure and turned
// into false, while other exceptions pass through. All current callers ignore the result.
template <typename Write> bool dlgPreferences::reportWriteFailure(Write &&write)
{
    try {
        write();
        return true;
    } catch (const std::exception &error) {
        qWarning().noquote() << "Writing DTMF settings failed:" << error.what();
        showFailure(this, kWriteFailure);
        return false;
    }
}

// Import from a chosen file uses readExistingDtmfSettings (mayCreate false).
void dlgPreferences::on_btnDTMFImportFromFile_clicked()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Select .ini file with DTMF settings"), chooserStart(), kIniFilter);
    if (!path.isEmpty())
        importDtmf(toPath(path), false);
}

void dlgPreferences::on_btnDTMFExportToFile_clicked()
{
    // A cancelled save chooser returns an empty path, and nothing is written.
    const QString path
        = QFileDialog::getSaveFileName(this, QStringLiteral("Choose output .ini file name"), chooserStart(), kIniFilter);
    if (!path.isEmpty())
        reportWriteFailure([&] { writeDtmfSettings(toPath(path), dtmfFields()); });
}

// Reads from the logger ini path stored at construction, also without mayCreate.
void dlgPreferences::on_btnDTMFImportFromLoggerINI_clicked() { importDtmf(m_loggerIniPath, false); }

void dlgPreferences::on_btnDTMFExportToLoggerINI_clicked()
{
    // Writes to the logger ini, passing dtmfBackupFilePath() for the backup.
    reportWriteFailure([this] { writeDtmfSettingsWithBackup(m_loggerIniPath, dtmfBackupFilePath(), dtmfFields()); });
}

// Only the fields take the defaults; nothing is stored until Apply or OK.
void dlgPreferences::on_btnDTMFDefaults_clicked() { setDtmfFields(DtmfSettings()); }

// --- transcription and colours ------------------------------------------------

void dlgPreferences::on_btnRevertTranscribeUtilityToDefault_clicked()
{
    // Restores the defaults in the widgets only; they are stored on Apply.
    m_cmbTranscribeUtility->clear();
    m_cmbTranscribeUtility->addItems(Settings::Transcription::transcribeUtilitiesListDefault());
    m_cmbTranscribeUtility->setEditText(Settings::Transcription::transcribeUtilityDefault());
    m_chkDumpSTDERR->setChecked(false);
}

// A default-constructed WaveColors holds the default colours, which are shown on the buttons and
// stored on Apply.
void dlgPreferences::on_btnWaveColor_Defaults_clicked() { setColorButtons(WaveColors()); }

void dlgPreferences::on_colorframe_change()
{
    // sender() is the colour button that was clicked, since only those buttons are connected to
    // this slot.
    auto *button = qobject_cast<QPushButton *>(sender());
    const QColor color = QColorDialog::getColor(Qt::white, nullptr, QString());
    // A cancelled colour dialog returns an invalid colour, so the button keeps its colour.
    if (button && color.isValid())
        paintColorButton(button, color);
}
