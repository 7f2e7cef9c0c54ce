#pragma once

#include <QDialog>
#include <QProcess>
#include <QStringDecoder>
#include <QTimer>

#include <memory>

class QAbstractButton;
class QMovie;

namespace Ui {
class dlgTranscribeFile;
}

/// Runs the speech-to-text command of the settings on one recording, shows
/// its output as it arrives and, on Save, stores the transcript in the
/// recording's notes as the "transcription" section. Accepted means the notes
/// were written. User-interface thread only.
class dlgTranscribeFile : public QDialog {
    Q_OBJECT
public:
    static constexpr const char *kNotesTag = "transcription";

    /// Reads the recording's notes: its library errors reach the caller
    /// (baseRecording::recordingGone when its file is gone).
    dlgTranscribeFile(QWidget *parent, const QString &path);
    ~dlgTranscribeFile() override;

    /// The recording that Save writes into: the one last transcribed (the
    /// file field's text when Transcribe was pressed), else the one opened.
    QString savedPath() const;

private Q_SLOTS:
    void on_btnTranscribe_clicked();
    void on_btnStop_clicked();
    void on_uitimer_timeout();
    void on_buttonBox_clicked(QAbstractButton *button);
    void on_utility_started();
    void on_utility_finished(int exitCode, QProcess::ExitStatus exitStatus);
    void on_utility_errorOccurred(QProcess::ProcessError error);
    void on_utility_readyReadStandardError();
    void on_utility_readyReadStandardOutput();

private:
    void showStatus(const QString &text, bool busy);
    void save();

    // Created before the form so the form wires their slots by name.
    QProcess *m_utility = nullptr;
    QTimer *m_uitimer = nullptr;
    std::unique_ptr<Ui::dlgTranscribeFile> ui;
    QMovie *m_spin = nullptr;
    QStringDecoder m_outputDecoder;
    bool m_dumpStderr = false;
    bool m_transcriptReady = false;
    /// The end of the utility's standard error, shown when it fails.
    QString m_errorTail;
    QString m_transcribedPath;
    /// Kills what is left of a stopped utility's process group.
    QTimer m_groupKill;
    qint64 m_stoppedGroup = 0;
};
