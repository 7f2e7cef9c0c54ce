#pragma once

#include <QDialog>
#include <QList>

#include <memory>

class QTableView;

namespace Ui {
class dlgColumns;
}

/// Shows and hides the columns of a table: one checkable item per column, in
/// the columns' logical order.
class dlgColumns : public QDialog {
    Q_OBJECT
public:
    explicit dlgColumns(QTableView *table, QWidget *parent = nullptr);
    ~dlgColumns() override;

    /// One entry per column in logical order: true when its item is checked.
    QList<bool> visibility() const;

private Q_SLOTS:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    std::unique_ptr<Ui::dlgColumns> ui;
};
