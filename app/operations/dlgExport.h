#pragma once

#include <QDialog>
#include <QTimer>

#include <memory>

class RecordingsTableWidgetManager;

namespace Ui {
class dlgExport;
}

/// Writes the table's recordings (all, or the selected ones) to a CSV file
/// with the chosen columns. The choices are kept in the "Export" settings.
/// User-interface thread only; the export runs inside the button's slot.
class dlgExport : public QDialog {
    Q_OBJECT
public:
    dlgExport(QWidget *parent, RecordingsTableWidgetManager &table);
    ~dlgExport() override;

public Q_SLOTS:
    void saveSettings();
    void loadSettings();

private Q_SLOTS:
    void on_ui_timer_timeout();
    void on_btnClose_clicked();
    void on_btnExportCSV_clicked();

private:
    /// The checked items' names when only those are asked for, otherwise all names.
    QStringList chosenColumns() const;
    /// The file chosen in the save-file chooser; empty when none was.
    QString askForFile();
    bool exportTo(const QString &filePath) const;

    // Created before the form so the form wires its slot by name.
    QTimer *m_uiTimer = nullptr;
    std::unique_ptr<Ui::dlgExport> ui;
    RecordingsTableWidgetManager &m_table;
};
