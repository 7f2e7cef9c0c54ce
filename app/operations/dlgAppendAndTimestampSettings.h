#pragma once

#include "RecordingInfo.h"
#include "RecordingsAppend.h"

#include <QDialog>

#include <memory>

namespace Ui {
class dlgAppendAndTimestampSettings;
}

/// Asks for the output file and the announcements of an append; keeps the
/// answers in the "Append" settings. User-interface thread only.
class dlgAppendAndTimestampSettings : public QDialog {
    Q_OBJECT
public:
    explicit dlgAppendAndTimestampSettings(QWidget *parent = nullptr);
    ~dlgAppendAndTimestampSettings() override;

    /// The recordings to append: OK refuses an output file that is one of them.
    void setRecordings(std::vector<RecordingInfoPtr> recordings);

    AppendSettings settings() const;
    bool openDestination() const;

public Q_SLOTS:
    void loadSettings();
    void saveSettings();

private Q_SLOTS:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();
    void on_btnBrowseForOutputFile_clicked();

private:
    int callsToTimestamp() const;
    int endOfRecordingTo() const;
    /// Refuses an output among the recordings; asks before replacing a file.
    bool outputAccepted(const QString &output);

    std::unique_ptr<Ui::dlgAppendAndTimestampSettings> ui;
    std::vector<RecordingInfoPtr> m_recordings;
};
