#pragma once

#include "RecordingsCopy.h"

#include <QDialog>

#include <memory>

namespace Ui {
class dlgCopyAndTimestampSettings;
}

/// Asks where and how to copy recordings; keeps the answers in the "Copy"
/// settings. User-interface thread only.
class dlgCopyAndTimestampSettings : public QDialog {
    Q_OBJECT
public:
    explicit dlgCopyAndTimestampSettings(QWidget *parent = nullptr);
    ~dlgCopyAndTimestampSettings() override;

    CopySettings settings() const;
    bool openDestination() const;

public Q_SLOTS:
    void loadSettings();
    void saveSettings();

private Q_SLOTS:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();
    void on_btnBrowseForDestination_clicked();

private:
    std::unique_ptr<Ui::dlgCopyAndTimestampSettings> ui;
};
