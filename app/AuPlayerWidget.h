#pragma once

#include "RecordingInfo.h"
#include "WaveColors.h"

#include <QAudio>
#include <QAudioDevice>
#include <QTimer>
#include <QWidget>

#include <memory>

class AuPlayer;

namespace Ui {
class AuPlayerWidget;
}

/// The player strip of the main window: transport buttons, position read-out,
/// the waveform as position slider and the volume. It polls the player every
/// 200 ms and tells the main window by signals when playback ended, was
/// stopped, or the user wants another recording. User-interface thread.
class AuPlayerWidget : public QWidget {
    Q_OBJECT
public:
    explicit AuPlayerWidget(QWidget *parent = nullptr);
    ~AuPlayerWidget() override;

    /// Plays `recording` from its start (an empty one stops and clears).
    /// False when it cannot be played; the reason shows in the player.
    bool setRecording(RecordingInfoPtr recording);
    RecordingInfoPtr recording() const { return m_recording; }

    void setNavigationEnabled(bool first, bool prev, bool next, bool last, bool play);
    void setNavigationVisible(bool visible);

    bool setAudioDevice(const QAudioDevice &device);
    QAudioDevice audioDevice() const;
    /// The output device chosen by the user: used and remembered by name in
    /// the settings (remembered even when the device is refused).
    bool chooseAudioDevice(const QAudioDevice &device);
    /// The remembered device, volume and waveform colours, for start-up.
    void applySavedSettings();

    void setVolume(float volume);
    float volume() const;
    void setWaveColors(const WaveColors &colors);

    /// "hh:mm:ss", with a leading day field from 24 hours on.
    static QString formatDuration(qint64 seconds);
    /// The output device named `name`, else the system's default.
    static QAudioDevice outputDeviceNamed(const QString &name);

Q_SIGNALS:
    void finished();
    void stopped();
    void firstRequested();
    void prevRequested();
    void nextRequested();
    void lastRequested();
    void playRequested();
    void volumeChanged(float volume);

public Q_SLOTS:
    /// Re-reads the filter bands and the waveform colours.
    void reloadSettings();

private Q_SLOTS:
    void on_btnAudioPlay_clicked();
    void on_btnAudioPause_clicked();
    void on_btnAudioStop_clicked();
    void on_wwAudioPosition_sliderMoved(int pos);
    void on_sliVolume_valueChanged(int pos);
    void on_gui_timer_timeout();

private:
    void updatePositionLabel(qint64 elapsed);
    void showStatus(const QString &status);

    std::unique_ptr<Ui::AuPlayerWidget> m_ui;
    RecordingInfoPtr m_recording;
    AuPlayer *m_player;
    QTimer *m_timer;
    QAudio::State m_lastState = QAudio::IdleState;
    bool m_playAllowed = false;
};
