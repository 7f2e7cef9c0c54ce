#pragma once

#include "AuConverterIODevice.h"

#include <QAudio>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAudioSink;
class TimeStretchDevice;

/// Plays one recording at a time through an audio output device: owns the
/// output and the decoding device of the recording being played, with the
/// filter chain its owner describes and at the speed chosen. Positions are
/// in the recording's time whatever the speed.
/// User-interface thread only (the output pulls the audio on that thread).
class AuPlayer : public QObject {
    Q_OBJECT
public:
    /// Makes the postprocessor of each recording played (a fresh one per
    /// recording: a filter's state does not carry from one call to the next).
    using FilterFactory = std::function<std::shared_ptr<AuConverterIODevice::Postprocessor>()>;

    /// 8000 Hz, mono, 16-bit signed: exactly what the decoding device delivers.
    static QAudioFormat audioFormat();

    /// With a null or unsuitable device the player has no output and plays
    /// nothing (`hasOutput()` is false) until `setDevice` succeeds.
    /// Without `filters` the audio is played unfiltered.
    explicit AuPlayer(const QAudioDevice &device, QObject *parent = nullptr, FilterFactory filters = {});
    ~AuPlayer() override;

    /// Switches the output, keeping the paused state; playback goes on from
    /// the position heard, not from where the decoder has read ahead to.
    /// False, changing nothing, when the device is null or cannot play the
    /// format.
    bool setDevice(const QAudioDevice &device);
    QAudioDevice device() const { return m_device; }
    bool hasOutput() const { return m_output != nullptr; }

    /// Plays `path` from its start; false without an output, with an empty
    /// path (which stops playback) or when the file cannot be opened.
    bool play(const QString &path);
    void stop();
    void suspend();
    bool resume();

    /// The output's state. An output that went idle for lack of data counts
    /// as active until what it was given has been played out: the output
    /// turns idle while the end of the call is still in the speaker; and
    /// while the decoder waits for a writer's lock on the file. A failed
    /// read stops the output (stopped state, the reason in `status()`).
    QAudio::State state();
    /// What went wrong last (no device, a file that cannot be opened, a
    /// failed read, an output error), empty while all is well.
    QString status() const { return m_status; }

    /// The decoder's read position, which runs ahead of the speaker by what
    /// the output holds.
    qint64 position() const;
    /// The position being heard: the read position less what the output
    /// has been given and not yet played.
    qint64 heardPosition() const;
    qint64 size() const;
    /// Returns the position reached (rounded to a whole sample; an
    /// out-of-range position is refused and the position kept).
    qint64 seek(qint64 position);
    /// To the end of a finished recording; in one the logger is still
    /// writing, to one second behind what it has written. Returns the
    /// position reached.
    qint64 seekToEnd();
    /// The recording is one the logger is still writing and playback
    /// follows its growth; false once the logger has finished it.
    bool isLive() const;
    /// Moves the position by `bytes` (negative: back) from the read
    /// position, held to the start and the end of the recording; returns the
    /// position reached. Nothing happens without a recording.
    qint64 skip(qint64 bytes);

    void setVolume(float volume);
    float volume() const { return m_volume; }
    /// Silences the output and gives back the volume on unmuting; the volume
    /// may change meanwhile and is the one restored.
    void setMuted(bool muted);
    bool isMuted() const { return m_muted; }
    void reloadFilters();
    /// Playback speed, 0.5 to 2 (held to that range), the pitch kept. A change
    /// while playing is heard once the output has played what it holds.
    void setSpeed(double speed);
    double speed() const { return m_speed; }
    /// Bits per second of the recording's audio (not of the played audio).
    int bitsPerSecond() const;

protected:
    /// The decoding device for `path`, in playback mode, owned by this
    /// player; throws when the file cannot be opened.
    virtual AuConverterIODevice *createDecoder(const QString &path);
    /// A fresh postprocessor from the owner's factory, or none.
    std::shared_ptr<AuConverterIODevice::Postprocessor> makeFilters() const;

private:
    void startOutput();
    void releaseDecoder();
    bool drained();
    float audibleVolume() const { return m_muted ? 0.0f : m_volume; }

    FilterFactory m_filters;
    QString m_path;
    AuConverterIODevice *m_decoder = nullptr;
    TimeStretchDevice *m_stretch = nullptr; ///< reads m_decoder for the output
    double m_speed = 1.0;
    QAudioSink *m_output = nullptr;
    QAudioDevice m_device;
    float m_volume = 1.0f;
    bool m_muted = false;
    QString m_status;
    qint64 m_deliveredAtStart = 0;
    qint64 m_lastProcessed = -1;
    QElapsedTimer m_sinceProcessedMoved;
};
