#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class dlgAbout;
}

/// The program's title, version and contact.
class dlgAbout : public QDialog {
    Q_OBJECT
public:
    explicit dlgAbout(QWidget *parent = nullptr);
    ~dlgAbout() override;

    /// "Version " and the first three parts of `version` ("2.26.0.0" -> "Version 2.26.0").
    static QString versionText(const QString &version);

private Q_SLOTS:
    void on_btnClose_clicked();

private:
    std::unique_ptr<Ui::dlgAbout> ui;
};
