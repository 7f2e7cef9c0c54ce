#pragma once

#include "handle_lock.h"

#include <QByteArray>
#include <QIODevice>
#include <QTimer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

/// One recording's audio as a read-only, sequential device of 16-bit signed
/// little-endian PCM, 8000 samples per second, mono. The µ-law bytes are
/// expanded, scaled by the volume and handed to the postprocessor its owner
/// gave it (the player's filter chain). Positions and sizes are bytes of PCM output.
///
/// The file stays open from construction to `close()`: a recording deleted
/// or renamed meanwhile plays on to its end. Each read takes the file's shared
/// lock for a moment. In playback mode (read on the user-interface thread)
/// a lock held by a writer is never waited for: the read delivers nothing,
/// `waitingForFile()` says so, and the device asks for the next pull by
/// readyRead(). Plain mode (read on worker threads) waits for the lock.
/// A failed read is never thrown out of `readData`: it ends the stream and
/// `failure()` gives the reason.
///
/// A recording the logger is still writing (size word "unknown") plays as
/// far as it has been written; in playback mode, reaching that point waits
/// for more as a locked file does, and the stream ends only once the logger
/// has written the size word and the position has reached it.
///
/// Any thread: the audio output reads it on its own thread while the player
/// seeks and closes it on the user-interface thread, so the stream state is
/// guarded by a lock of its own.
class AuConverterIODevice : public QIODevice {
    Q_OBJECT
public:
    /// Filters each delivered block in place.
    class Postprocessor {
    public:
        virtual ~Postprocessor() = default;
        /// `position` is the device position of the first byte of `data`.
        virtual void process(qint64 position, char *data, qint64 length) = 0;
        /// Re-reads the filter configuration.
        virtual void reload() = 0;
    };

    /// Largest block per read: one filter block of 1023 samples in playback,
    /// larger blocks for the waveform reader.
    static constexpr qint64 kPlaybackBlock = 2046;
    static constexpr qint64 kPlainBlock = 22506;

    /// `postprocessor` filters each block (the owner builds it, for instance
    /// the player's band-reject chain); without one nothing is filtered.
    /// Playback mode reads small blocks and never waits for a writer's
    /// lock; plain mode reads large blocks. Throws std::runtime_error
    /// when the file cannot be opened, or when a writer holds its lock (the
    /// constructor runs on the user-interface thread and does not wait).
    AuConverterIODevice(const QString &path, QObject *parent, bool playback,
        std::shared_ptr<Postprocessor> postprocessor = {});
    ~AuConverterIODevice() override;

    bool isSequential() const override;
    qint64 size() const override;
    qint64 pos() const override;
    /// Rounds down to an even byte; refuses negative positions and positions
    /// past the end.
    bool seek(qint64 position) override;
    bool atEnd() const override;
    /// The whole decoded length (not the remainder).
    qint64 bytesAvailable() const override;
    /// Releases the file; reads then return 0 and the size is 0.
    void close() override;

    void setVolume(float volume);
    float volume() const;
    void reloadPostprocessor();

    bool isPlaybackMode() const { return m_playback; }
    /// Why reading stopped before the end (a failed read), empty while all is
    /// well. Reads return 0 from then on.
    QString failure() const;
    /// The last read found the file locked by a writer, or found no more
    /// audio in a recording the logger is still writing, and delivered
    /// nothing; the next read tries again.
    bool waitingForFile() const;
    /// The logger is still writing the recording (its size word says
    /// "unknown"): reads follow its growth, and reaching what has been
    /// written is no end. False once the logger has settled the size.
    bool followsWriter() const;
    /// Catches up with a logger's writing without reading audio, so that
    /// `size()` tells what has been written. Does nothing for a finished
    /// recording; waits for the writer's lock in plain mode only. Never
    /// throws: a failure shows at the next read.
    void refreshSize();
    /// Bytes handed out by reads since construction (seeks do not count).
    qint64 deliveredBytes() const { return m_delivered.load(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 readLineData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

    /// Reads up to `count` bytes of audio from `offset` (in samples) into
    /// `into`: the count read, 0 at the end, no value while a writer holds
    /// the file's lock (playback mode only). Throws on a failed read. Called
    /// with the stream lock held.
    virtual std::optional<qint64> readAudio(qint64 offset, std::uint8_t *into, qint64 count);

private:
    qint64 readBlock(char *data, qint64 maxSize);
    void fail(const QString &reason);
    void askForNextPull();
    void followWriter(int fd);
    qint64 sizeLocked() const;

    const bool m_playback;
    std::shared_ptr<Postprocessor> m_postprocessor;
    mutable std::mutex m_lock; ///< the volume
    /// The file, the position and the read buffers. Taken before m_lock.
    mutable std::mutex m_streamLock;
    QString m_path;
    std::optional<lowlevel_file::handle_lock> m_file; ///< empty after close()
    qint64 m_dataOffset = 0;
    qint64 m_dataSize = 0; ///< bytes of audio, grows while the logger writes
    bool m_sizeUnknown = false; ///< the logger is still writing
    std::vector<std::uint8_t> m_raw;
    std::vector<std::int16_t> m_pcm;
    qint64 m_position = 0;
    QString m_failure;
    bool m_waiting = false;
    std::atomic<bool> m_retryPending = false;
    /// Wakes the output for another pull; owned, so none outlives the device.
    QTimer m_retry;
    std::atomic<qint64> m_delivered = 0;
    float m_volume = 1.0f;
};

/// Leaves every block as it is (the waveform reader's, and any device's
/// without a postprocessor of its own).
class NullPostprocessor : public AuConverterIODevice::Postprocessor {
public:
    void process(qint64, char *, qint64) override { }
    void reload() override { }
};
