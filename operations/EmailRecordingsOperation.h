#pragma once

#include "RecordingInfo.h"
#include "RecordingsOperation.h"

#include <vector>

/// The "Email" settings: what a new message starts with.
struct EmailSettings {
    QString messageSubject;
    QString messageBody;

    static EmailSettings load();
    void save() const;
};

/// Attaches the recordings' files to one new message of the user's mail
/// program. Fails when a file is missing (no message is started) or when the
/// mail program does not take the message.
class EmailRecordingsOperation : public RecordingsOperation {
public:
    EmailRecordingsOperation(std::vector<RecordingInfoPtr> recordings, EmailSettings settings);

    void perform() override;
    int progressMinimum() const override { return 0; }
    int progressMaximum() const override { return 100000000; }
    QString title() const override;
    bool isAbortable() const override { return true; }

private:
    std::vector<RecordingInfoPtr> m_recordings;
    EmailSettings m_settings;
};
