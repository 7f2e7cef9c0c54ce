/*
 * Passes titles, texts and progress values to the form, and makes Abort work once. Pressing Abort
 * sets the aborted flag, disables the button and emits abortPressed.
 */
#include "dlgOperationProgress.h"

#include "ui_dlgOperationProgress.h"

dlgOperationProgress::dlgOperationProgress(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::dlgOperationProgress>())
{
    ui->setupUi(this);
    // The form's texts are placeholders.
    ui->lblTitle->clear();
    ui->lblText->clear();
}

dlgOperationProgress::~dlgOperationProgress() = default;

void dlgOperationProgress::setTitle(const QString &title)
{
    ui->lblTitle->setText(title);
}

void dlgOperationProgress::setText(const QString &text)
{
    // Repeated polls with the same text leave the label untouched.
    if (ui->lblText->text() != text)
        ui->lblText->setText(text);
}

void dlgOperationProgress::setAbortable(bool abortable)
{
    ui->btnAbort->setEnabled(abortable);
}

void dlgOperationProgress::setRange(int minimum, int maximum)
{
    ui->progressBar->setRange(minimum, maximum);
}

void dlgOperationProgress::setValue(int value)
{
    ui->progressBar->setValue(value);
}

void dlgOperationProgress::reject()
{
    // While Abort is disabled, either because the operation is not abortable or because Abort was
    // already pressed, Escape and the close button do nothing and the dialog stays open.
    if (ui->btnAbort->isEnabled())
        ui->btnAbort->click();
}

void dlgOperationProgress::on_btnAbort_clicked()
{
    m_aborted = true;
    ui->btnAbort->setEnabled(false);
    Q_EMIT abortPressed();
}
