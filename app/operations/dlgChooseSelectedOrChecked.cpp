/*
 * Dialog with three buttons: Selected and Checked record that answer and close the dialog.
 * choice() reports the answer only if the dialog was accepted.
 */
#include "dlgChooseSelectedOrChecked.h"

#include "ui_dlgChooseSelectedOrChecked.h"

dlgChooseSelectedOrChecked::dlgChooseSelectedOrChecked(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::dlgChooseSelectedOrChecked>())
{
    ui->setupUi(this);
}

dlgChooseSelectedOrChecked::~dlgChooseSelectedOrChecked() = default;

int dlgChooseSelectedOrChecked::choice() const
{
    // Cancel and closing the window reject the dialog, which yields Cancelled.
    return result() == QDialog::Accepted ? m_choice : Cancelled;
}

void dlgChooseSelectedOrChecked::on_btnSelected_clicked()
{
    m_choice = Selected;
    accept();
}

void dlgChooseSelectedOrChecked::on_btnChecked_clicked()
{
    m_choice = Checked;
    accept();
}

void dlgChooseSelectedOrChecked::on_btnCancel_clicked()
{
    reject();
}
