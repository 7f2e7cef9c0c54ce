/*
 * Dialog that loads the append settings into its widgets when built, checks the output file when
 * OK is pressed, and writes the settings back only after the output is accepted. Each three-way
 * choice is a row of radio buttons stored as a word. checkChoice maps the stored word to a button,
 * and chosen maps the buttons back to an index into the same word array that saveSettings writes.
 * The recordings given by setRecordings are what OK compares the output against.
 */
#include "dlgAppendAndTimestampSettings.h"

#include "ui_dlgAppendAndTimestampSettings.h"

#include "AppendOutput.h"
#include "ProgramSettings.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QRadioButton>
#include <QStyle>

#include <array>

namespace {

/// The stored words of a three-way choice, in the order 0, 1, 2.
using choiceWords = std::array<const char *, 3>;
// The two arrays differ only in the word at index 1, so each choice keeps its own stored words.
constexpr choiceWords kTimestampWords = {"none", "first", "all"};
constexpr choiceWords kEndOfRecordingWords = {"none", "last", "all"};

/// Checks the button of the stored word; any other word checks none of them.
void checkChoice(const std::array<QRadioButton *, 3> &buttons, const choiceWords &words, const QString &stored)
{
    for (QRadioButton *button : buttons) {
        // A radio group never unchecks its last button by itself.
        button->setAutoExclusive(false);
        button->setChecked(false);
    }
    // Example: a stored "first" checks only buttons[1]; an unknown word leaves all three
    // unchecked, which chosen() then reads as 0.
    for (std::size_t i = 0; i < words.size(); ++i)
        buttons[i]->setChecked(stored == QLatin1String(words[i]));
    for (QRadioButton *button : buttons)
        button->setAutoExclusive(true);
}

/// 2 when the third button is checked, else 1 for the second, else 0.
int chosen(const std::array<QRadioButton *, 3> &buttons)
{
    // When no button is checked the answer is 0, so saving writes the word at index 0.
    return buttons[2]->isChecked() ? 2 : buttons[1]->isChecked() ? 1 : 0;
}

} // namespace

dlgAppendAndTimestampSettings::dlgAppendAndTimestampSettings(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::dlgAppendAndTimestampSettings>())
{
    ui->setupUi(this);
    // The save icon matches the save-file chooser that this button opens.
    ui->btnBrowseForOutputFile->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    loadSettings();
}

dlgAppendAndTimestampSettings::~dlgAppendAndTimestampSettings() = default;

int dlgAppendAndTimestampSettings::callsToTimestamp() const
{
    return chosen({ui->radTimestampNone, ui->radTimestampFirst, ui->radTimestampAll});
}

int dlgAppendAndTimestampSettings::endOfRecordingTo() const
{
    return chosen({ui->radEndOfNone, ui->radEndOfLast, ui->radEndOfAll});
}

void dlgAppendAndTimestampSettings::setRecordings(std::vector<RecordingInfoPtr> recordings)
{
    m_recordings = std::move(recordings);
}

AppendSettings dlgAppendAndTimestampSettings::settings() const
{
    return {ui->linOutputFile->text(), ui->chkEqualizeVolume->isChecked(), ui->chkStretchRealtime->isChecked(),
        callsToTimestamp(), endOfRecordingTo()};
}

bool dlgAppendAndTimestampSettings::openDestination() const
{
    return ui->chkOpenDestination->isChecked();
}

void dlgAppendAndTimestampSettings::loadSettings()
{
    using namespace Settings::Append;
    ui->linOutputFile->setText(readOutputFile());
    ui->chkOpenDestination->setChecked(readOpenDestination());
    ui->chkEqualizeVolume->setChecked(readEqualizeVolume());
    ui->chkStretchRealtime->setChecked(readStretch());
    checkChoice({ui->radTimestampNone, ui->radTimestampFirst, ui->radTimestampAll}, kTimestampWords,
        readCallsToTimestamp());
    checkChoice({ui->radEndOfNone, ui->radEndOfLast, ui->radEndOfAll}, kEndOfRecordingWords,
        readAddEndOfRecordingTo());
}

void dlgAppendAndTimestampSettings::saveSettings()
{
    using namespace Settings::Append;
    saveOutputFile(ui->linOutputFile->text());
    // endOfRecordingTo() only returns 0, 1 or 2, so the index stays inside the word array; the
    // same holds for callsToTimestamp() below.
    saveAddEndOfRecordingTo(QLatin1String(kEndOfRecordingWords[std::size_t(endOfRecordingTo())]));
    saveCallsToTimestamp(QLatin1String(kTimestampWords[std::size_t(callsToTimestamp())]));
    saveEqualizeVolume(ui->chkEqualizeVolume->isChecked());
    saveStretch(ui->chkStretchRealtime->isChecked());
    saveOpenDestination(ui->chkOpenDestination->isChecked());
}

void dlgAppendAndTimestampSettings::on_buttonBox_accepted()
{
    const QString output = ui->linOutputFile->text();
    // Only an empty name is refused here; whether the file may be written is left to
    // outputAccepted().
    if (output.isEmpty()) {
        QMessageBox::critical(
            this, QStringLiteral("Error"), QStringLiteral("You must specify a correct output file name."));
        return;
    }
    if (!outputAccepted(output))
        return;
    // Settings are saved only once the output has passed every check, so a refused or cancelled OK
    // changes nothing stored.
    saveSettings();
    accept();
}

bool dlgAppendAndTimestampSettings::outputAccepted(const QString &output)
{
    switch (appendOutputState(output, m_recordings)) {
    case AppendOutputState::AmongInputs:
        QMessageBox::critical(this, QStringLiteral("Error"), outputAmongInputsText(output));
        return false;
    case AppendOutputState::Existing:
        // No is the default button, so pressing Enter does not replace the file.
        return QMessageBox::question(this, QStringLiteral("File already exists"),
                   output + QStringLiteral(" already exists.\n\nOverwrite?"),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    case AppendOutputState::Free:
        break;
    }
    return true;
}

void dlgAppendAndTimestampSettings::on_buttonBox_rejected()
{
    reject();
}

void dlgAppendAndTimestampSettings::on_btnBrowseForOutputFile_clicked()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Select output recording file"),
        QString(), QStringLiteral("*.au files (*.au);;All files (*.*)"), nullptr,
        // OK asks about an existing file; one question is enough.
        QFileDialog::DontConfirmOverwrite);
    // A cancelled chooser returns an empty path, which leaves the typed name as it was.
    if (!path.isEmpty())
        ui->linOutputFile->setText(path);
}
