#pragma once

#include "RecordingInfo.h"

#include <QDialog>

#include <memory>

class IntegrityCheck;
class xavRecording;

namespace Ui {
class dlgEditSignature;
}

/// Shows a recording's logger header and lets the user change the call
/// details (caller ID, DTMF, number, direction, notes, address lookup).
/// Nothing is written before "Save changes". Also shows whether the audio
/// still matches the digest sealed into the file. User-interface thread only.
class dlgEditSignature : public QDialog {
    Q_OBJECT
public:
    /// Opens the recording and fills the form; library errors reach the caller
    /// (baseRecording::recordingGone when its file is gone).
    dlgEditSignature(QWidget *parent, RecordingInfoPtr record, bool timeFormat24);
    ~dlgEditSignature() override;

    /// The integrity line's texts.
    static QString integrityText(std::optional<bool> unchanged);

private Q_SLOTS:
    void on_btnSaveChanges_clicked();
    void on_btnAssureContentsAreUnchanged_clicked();
    void on_btnCancel_clicked();

private:
    std::unique_ptr<xavRecording> openRecording() const;
    void fillForm();
    /// Digests the audio on a worker (long recordings take a while) and shows the result.
    void checkIntegrity();

    std::unique_ptr<Ui::dlgEditSignature> ui;
    RecordingInfoPtr m_record;
    std::unique_ptr<xavRecording> m_recording;
    bool m_timeFormat24 = true;
    std::unique_ptr<IntegrityCheck> m_integrity;
};
