#pragma once

#include "RecordingInfo.h"
#include "WaveColors.h"

#include <QAudio>
#include <QAudioDevice>
#include <QTimer>
#include <QWidget>

#include <QList>

#include <memory>

class AuPlayer;
class QAction;
class QKeySequence;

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
    void setMuted(bool muted);
    bool isMuted() const;
    /// Playback speed in percent, one of `speedSteps()` (another value takes
    /// the nearest step); the pitch is kept.
    void setSpeedPercent(int percent);
    int speedPercent() const;
    static const QList<int> &speedSteps();

    /// The read position in bytes within the recording being played.
    qint64 position() const;
    /// Moves the position by `seconds` (negative: back), held to the start
    /// and the end; only while a recording plays or is paused.
    void skip(int seconds);

    /// The player's keyboard actions in menu order, a null entry between
    /// groups. Their shortcuts work anywhere in the window except where a
    /// text field takes the key as typing.
    const QList<QAction *> &keyboardActions() const { return m_actions; }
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
    /// Space with nothing loaded: the main window plays its current row.
    void playCurrentRequested();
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
    void playOrPause();
    void toStart();
    void toEnd();
    void on_cmbSpeed_currentIndexChanged(int index);
    void stepSpeed(int steps);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *addKeyboardAction(const QString &text, const QKeySequence &key);
    void setUpKeyboard();
    void showShortcutInToolTip(QWidget *control, const QString &text, const QAction *action);
    void updateVolumeControls();
    void updatePositionLabel(qint64 elapsed);
    void showStatus(const QString &status);

    std::unique_ptr<Ui::AuPlayerWidget> m_ui;
    RecordingInfoPtr m_recording;
    AuPlayer *m_player;
    QTimer *m_timer;
    QAudio::State m_lastState = QAudio::IdleState;
    bool m_playAllowed = false;
    QList<QAction *> m_actions;
    QAction *m_actPlayPause = nullptr;
    QList<QAction *> m_actPositionMoves; // usable only with a recording loaded
    QAction *m_actPrevious = nullptr;
    QAction *m_actNext = nullptr;
    QAction *m_actMute = nullptr;
    QAction *m_actSlower = nullptr;
    QAction *m_actFaster = nullptr;
};
