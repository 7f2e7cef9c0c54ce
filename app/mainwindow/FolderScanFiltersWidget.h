#pragma once

#include "DefaultRecordingsFilter.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace Ui {
class FolderScanFiltersWidget;
}

/// The scan filters panel: turns its controls into a filter configuration
/// and back, and lists the lines of the recordings folder (its sub-folders,
/// read one second after the folder text last changed) and of the scans.
/// It neither validates nor stores the configuration. User-interface thread only.
class FolderScanFiltersWidget : public QWidget {
    Q_OBJECT
public:
    explicit FolderScanFiltersWidget(QWidget *parent = nullptr);
    ~FolderScanFiltersWidget() override;

    DefaultRecordingsFilter::Config getConfig() const;
    /// Puts `config` into the controls. Returns false when the line selection
    /// could not be applied yet because the line list has not been filled
    /// from the current folder.
    bool applyConfig(const DefaultRecordingsFilter::Config &config);
    /// The main window's folder text; a change refills the line list a second later.
    void setFolder(const QString &folder);
    /// Adds a line name unless the list has it already (ignoring case).
    void insertLine(const QString &lineName);
    void clearLines();
    void setTimeFormat24(bool on);
    /// Fills the line list from the current folder's sub-folders (the fill timer's target).
    void on_btnFillLineList_clicked();

public Q_SLOTS:
    void on_btnToday_clicked();
    void on_btnYesterday_clicked();
    void on_btnAllDays_clicked();
    void on_btnAnyTime_clicked();
    void on_btnThisHour_clicked();
    void on_btnSelectAllLines_clicked();
    void on_btnSelectNoLines_clicked();
    void updateUI();

private:
    std::unique_ptr<Ui::FolderScanFiltersWidget> m_ui;
    QString m_folder;
    bool m_linesFilled = false;
    QTimer *const m_fillTimer;
    QTimer *const m_updateTimer;
};
