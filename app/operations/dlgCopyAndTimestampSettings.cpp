/*
 * Dialog that fills its widgets from the copy settings when built, refuses OK without a
 * destination folder, and saves the widgets back only on an accepted OK. settings() and
 * openDestination() read the widgets as they stand.
 */
#include "dlgCopyAndTimestampSettings.h"

#include "ui_dlgCopyAndTimestampSettings.h"

#include "OperationTexts.h"
#include "ProgramSettings.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QStyle>

dlgCopyAndTimestampSettings::dlgCopyAndTimestampSettings(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::dlgCopyAndTimestampSettings>())
{
    ui->setupUi(this);
    ui->btnBrowseForDestination->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    loadSettings();
}

dlgCopyAndTimestampSettings::~dlgCopyAndTimestampSettings() = default;

CopySettings dlgCopyAndTimestampSettings::settings() const
{
    return {ui->linDestination->text(), ui->chkAddTimestamps->isChecked(), ui->chkConvertToWav->isChecked()};
}

bool dlgCopyAndTimestampSettings::openDestination() const
{
    return ui->chkOpenDestination->isChecked();
}

void dlgCopyAndTimestampSettings::loadSettings()
{
    using namespace Settings::Copy;
    ui->linDestination->setText(readOutputFile());
    ui->chkConvertToWav->setChecked(readConvertToWav());
    ui->chkAddTimestamps->setChecked(readAddTimestamps());
    ui->chkOpenDestination->setChecked(readOpenDestination());
}

void dlgCopyAndTimestampSettings::saveSettings()
{
    using namespace Settings::Copy;
    saveOutputFile(ui->linDestination->text());
    saveConvertToWav(ui->chkConvertToWav->isChecked());
    saveAddTimestamps(ui->chkAddTimestamps->isChecked());
    saveOpenDestination(ui->chkOpenDestination->isChecked());
}

void dlgCopyAndTimestampSettings::on_buttonBox_accepted()
{
    // The text is trimmed, so a name of only spaces counts as empty; the untrimmed text is what
    // gets saved.
    if (ui->linDestination->text().trimmed().isEmpty()) {
        QMessageBox::critical(this, QStringLiteral("Error"), OperationTexts::noDestination());
        return;
    }
    // Cancel skips this, so the stored settings change only on an accepted OK.
    saveSettings();
    accept();
}

void dlgCopyAndTimestampSettings::on_buttonBox_rejected()
{
    reject();
}

void dlgCopyAndTimestampSettings::on_btnBrowseForDestination_clicked()
{
    // The chooser opens at the folder already typed. A cancelled chooser returns an empty string,
    // which leaves the field as it was.
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Select destination folder"), ui->linDestination->text(), QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty())
        ui->linDestination->setText(folder);
}
