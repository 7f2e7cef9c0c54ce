#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class dlgChooseSelectedOrChecked;
}

/// Asks whether an operation gets the selected or the checked recordings.
class dlgChooseSelectedOrChecked : public QDialog {
    Q_OBJECT
public:
    enum Choice { Selected = 0, Checked = 1, Cancelled = 2 };

    explicit dlgChooseSelectedOrChecked(QWidget *parent = nullptr);
    ~dlgChooseSelectedOrChecked() override;

    /// After the dialog has run: Selected or Checked when it was accepted, Cancelled otherwise.
    int choice() const;

private Q_SLOTS:
    void on_btnSelected_clicked();
    void on_btnChecked_clicked();
    void on_btnCancel_clicked();

private:
    std::unique_ptr<Ui::dlgChooseSelectedOrChecked> ui;
    int m_choice = Cancelled;
};
