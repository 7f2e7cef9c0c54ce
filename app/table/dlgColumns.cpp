/*
 * Lists a table's columns as checkable items, each preset from the header's hidden state, and
 * closes on OK only when at least one item is checked.
 */
#include "dlgColumns.h"

#include "ui_dlgColumns.h"

#include <QHeaderView>
#include <QMessageBox>
#include <QTableView>

dlgColumns::dlgColumns(QTableView *table, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::dlgColumns>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    ui->lstColumns->clear();
    const QHeaderView *header = table->horizontalHeader();
    // Items are added in logical column order, so an item's row is its column, which visibility
    // relies on.
    for (int column = 0; column < table->model()->columnCount(); ++column) {
        auto *item = new QListWidgetItem(
            table->model()->headerData(column, Qt::Horizontal).toString(), ui->lstColumns);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(header->isSectionHidden(column) ? Qt::Unchecked : Qt::Checked);
    }
}

dlgColumns::~dlgColumns() = default;

QList<bool> dlgColumns::visibility() const
{
    QList<bool> visible;
    for (int row = 0; row < ui->lstColumns->count(); ++row)
        visible << (ui->lstColumns->item(row)->checkState() == Qt::Checked);
    return visible;
}

void dlgColumns::on_buttonBox_accepted()
{
    if (!visibility().contains(true)) {
        QMessageBox::critical(this, QStringLiteral("Error"), QStringLiteral("At least one column must be visible!"));
        // Returning without accept leaves the dialog open for another choice.
        return;
    }
    accept();
}

void dlgColumns::on_buttonBox_rejected()
{
    reject();
}
