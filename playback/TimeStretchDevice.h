#pragma once

#include <QIODevice>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class AuConverterIODevice;

namespace soundtouch {
class SoundTouch;
}

/// Plays a decoding device faster or slower with its pitch kept: reads the
/// decoded, filtered PCM of `source` and time-stretches it. At normal speed
/// the audio passes through untouched.
///
/// The source keeps the recording's time (its position, size and end); this
/// device counts the bytes it hands out in played time and maps them back:
/// `recordingPosition(n)` is the recording position heard once `n` bytes
/// have been played. Any thread (the output pulls while the player seeks and
/// changes the speed on the user-interface thread).
class TimeStretchDevice : public QIODevice {
    Q_OBJECT
public:
    static constexpr double kMinSpeed = 0.5;
    static constexpr double kMaxSpeed = 2.0;

    /// Does not own `source`; it must outlive this device.
    explicit TimeStretchDevice(AuConverterIODevice *source, QObject *parent = nullptr);
    ~TimeStretchDevice() override;

    bool isSequential() const override { return true; }

    /// Held to kMinSpeed..kMaxSpeed; applies from the next byte handed out.
    void setSpeed(double speed);
    double speed() const;

    /// Moves the source to `position` (bytes of the recording) and drops what
    /// the stretcher holds; false, changing nothing, where the source refuses.
    bool seekRecording(qint64 position);

    /// Bytes handed out by reads since construction.
    qint64 deliveredBytes() const;
    /// The recording position (bytes, a whole sample) of the sound at output
    /// byte `played`, counted like `deliveredBytes()`. After a seek, the
    /// output still to be played before the new place counts back from it,
    /// so the position shows the jump at once and reaches the new place when
    /// its sound does.
    qint64 recordingPosition(qint64 played) const;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return 0; }

private:
    /// From `outputStart` on, output bytes map to the recording from
    /// `recordingStart` at `speed` recording bytes per output byte.
    struct Segment {
        qint64 outputStart;
        qint64 recordingStart;
        double speed;
        bool jump; ///< a seek: the output before it still plays the old place
    };

    qint64 stretched(char *data, qint64 maxSize);
    bool feedSource();
    qint64 recordingPositionLocked(qint64 played) const;
    void startSegmentLocked(qint64 recordingStart, bool jump);

    AuConverterIODevice *m_source;
    std::unique_ptr<soundtouch::SoundTouch> m_stretcher;
    mutable std::mutex m_lock;
    double m_speed = 1.0;
    qint64 m_delivered = 0;
    bool m_flushed = false; ///< the stretcher has given out the source's end
    bool m_holding = false; ///< the stretcher holds samples not yet handed out
    std::vector<Segment> m_segments;
    std::vector<char> m_raw;
    std::vector<float> m_samples;
};
