/*
 * Shows the about dialog and puts "Version " and the first three dot-separated parts of the
 * build's version string into its label.
 */
#include "dlgAbout.h"

#include "ui_dlgAbout.h"

dlgAbout::dlgAbout(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::dlgAbout>())
{
    ui->setupUi(this);
    ui->lblVersion->setText(versionText(QStringLiteral(TESSMAR_VERSION)));
}

dlgAbout::~dlgAbout() = default;

QString dlgAbout::versionText(const QString &version)
{
    // section() returns the whole string when it has fewer than three parts, so "2.26" gives
    // "Version 2.26".
    return QStringLiteral("Version ") + version.section(QLatin1Char('.'), 0, 2);
}

void dlgAbout::on_btnClose_clicked()
{
    close();
}
