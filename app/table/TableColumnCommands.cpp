/*
 * Runs the column commands on the table. Autosize passes straight through, choose applies the
 * dialog's visibility only when it is accepted, and reset acts only after a Yes to the window's
 * question.
 */
#include "TableColumnCommands.h"

#include "RecordingsTableWidgetManager.h"
#include "dlgColumns.h"

#include <QMessageBox>

TableColumnCommands::TableColumnCommands(QWidget &window, RecordingsTableWidgetManager &table)
    : QObject(&window)
    , m_window(window)
    , m_table(table)
{
}

void TableColumnCommands::autosize()
{
    m_table.autosizeColumns();
}

void TableColumnCommands::choose()
{
    dlgColumns dialog(m_table.table(), &m_window);
    if (dialog.exec() == QDialog::Accepted)
        m_table.setColumnVisibility(dialog.visibility());
}

void TableColumnCommands::reset()
{
    if (QMessageBox::question(
            &m_window, tr("Reset columns state"), tr("Reset columns widths and visibility to default state?"))
        == QMessageBox::Yes)
        m_table.resetColumns();
}
