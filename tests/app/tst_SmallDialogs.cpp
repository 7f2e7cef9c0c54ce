/*
 * Tests the column-order dialog built over a table's horizontal header, and the about box. Helpers
 * build a four-column table, find the dialog's list and button box by object name, and click its
 * buttons. The column tests compare the list texts, the dialog result and the visibility() flags
 * against the header's hidden sections. A ModalDriver callback answers the error box that appears
 * when no column is left checked.
 */
#include "ModalDriver.h"
#include "dlgAbout.h"
#include "dlgColumns.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// Four labelled columns and no rows, so each logical index can be recognised in the dialog's list.
QTableWidget *makeTable(QWidget *parent)
{
    auto *table = new QTableWidget(0, 4, parent);
    table->setHorizontalHeaderLabels({"Date", "Line", "Length", "Number"});
    return table;
}

QListWidget *list(dlgColumns &dialog)
{
    return dialog.findChild<QListWidget *>(QStringLiteral("lstColumns"));
}

// Row texts in list order, top to bottom, so comparisons also check the order.
QStringList itemTexts(dlgColumns &dialog)
{
    QStringList texts;
    for (int row = 0; row < list(dialog)->count(); ++row)
        texts << list(dialog)->item(row)->text();
    return texts;
}

// Clicking the standard button runs the dialog's own accept or reject handling before this
// returns.
void press(dlgColumns &dialog, QDialogButtonBox::StandardButton which)
{
    dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(which)->click();
}

} // namespace

class tst_SmallDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void columnsShowTheHiddenOneUnchecked();
    void columnsNeedOneVisible();
    void columnsFollowLogicalOrder();
    void aboutShowsTheVersion();
};

void tst_SmallDialogs::columnsShowTheHiddenOneUnchecked()
{
    QWidget owner;
    QTableWidget *table = makeTable(&owner);
    // Logical section 2 ("Length") is hidden, so only the third flag may come back false.
    table->horizontalHeader()->hideSection(2);
    dlgColumns dialog(table);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Column order"));
    QCOMPARE(itemTexts(dialog), QStringList({"Date", "Line", "Length", "Number"}));

    dialog.show();
    press(dialog, QDialogButtonBox::Ok);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Accepting keeps the header's state: only the hidden section is reported as not visible.
    QCOMPARE(dialog.visibility(), QList<bool>({true, true, false, true}));
}

void tst_SmallDialogs::columnsNeedOneVisible()
{
    QWidget owner;
    dlgColumns dialog(makeTable(&owner));
    // Every row is unchecked, so accepting would leave no visible column.
    for (int row = 0; row < list(dialog)->count(); ++row)
        list(dialog)->item(row)->setCheckState(Qt::Unchecked);
    QStringList boxes;
    ModalDriver driver([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxes << box->windowTitle() + QLatin1Char('|') + box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });

    dialog.show();
    press(dialog, QDialogButtonBox::Ok);
    QCOMPARE(boxes, QStringList {"Error|At least one column must be visible!"});
    // The error does not close the dialog, so Cancel can still be pressed on it.
    QVERIFY(dialog.isVisible());

    press(dialog, QDialogButtonBox::Cancel);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void tst_SmallDialogs::columnsFollowLogicalOrder()
{
    QWidget owner;
    QTableWidget *table = makeTable(&owner);
    table->horizontalHeader()->moveSection(0, 3); // on screen: Line, Length, Number, Date
    // Hidden after the move, logical 0 sits last on screen; the first flag shows visibility
    // follows the logical index.
    table->horizontalHeader()->hideSection(0);
    dlgColumns dialog(table);
    QCOMPARE(itemTexts(dialog), QStringList({"Date", "Line", "Length", "Number"}));
    QCOMPARE(dialog.visibility(), QList<bool>({false, true, true, true}));
}

void tst_SmallDialogs::aboutShowsTheVersion()
{
    dlgAbout about;
    QCOMPARE(about.findChild<QLabel *>(QStringLiteral("lblVersion"))->text(),
        QStringLiteral("Version ") + QStringLiteral(TESSMAR_VERSION));
    QCOMPARE(dlgAbout::versionText(QStringLiteral("2.26.0.0")), QStringLiteral("Version 2.26.0"));
    const QLabel *icon = about.findChild<QLabel *>(QStringLiteral("lblIcon"));
    QVERIFY(!icon->pixmap().isNull());
}

QTEST_MAIN(tst_SmallDialogs)
#include "tst_SmallDialogs.moc"
