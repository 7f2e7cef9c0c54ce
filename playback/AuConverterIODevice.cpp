#include "AuConverterIODevice.h"

#include "LocalPath.h"
#include "auFormat.h"
#include "ThreadHandOver.h"
#include "file_error.h"
#include "g711.h"
#include "read_lock.h"
#include "xavRecording.h"

#include <QDebug>
#include <QFile>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A writer's lock is tried once per pull, never waited for, in playback.
constexpr lowlevel_file::timeout_t kTryOnce = std::chrono::milliseconds(0);
// The audio output pulls every 20 ms; a pull that found the file locked is
// repeated after as long.
constexpr int kRetryMs = 20;

} // namespace

AuConverterIODevice::AuConverterIODevice(
    const QString &path, QObject *parent, bool playback, std::shared_ptr<Postprocessor> postprocessor)
    : QIODevice(parent)
    , m_playback(playback)
    , m_postprocessor(postprocessor ? std::move(postprocessor) : std::make_shared<NullPostprocessor>())
{
    m_retry.setParent(this);
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        m_retryPending = false;
        Q_EMIT readyRead();
    });
    m_path = path;
    const std::string name = localpath::toBytes(path);
    const std::string cannotOpen = "Can't open the recording " + path.toStdString();
    try {
        m_file.emplace(lowlevel_file::id(name), true, false, true, false);
    } catch (const std::runtime_error &) {
        throw std::runtime_error(cannotOpen);
    }
    // The header is read under our shared lock, so the recording's own lock
    // cannot have to wait for a writer either.
    std::optional<lowlevel_file::read_lock> reading;
    try {
        reading.emplace(*m_file, kTryOnce);
    } catch (const lowlevel_file::temporarily_unavailable &) {
        throw std::runtime_error("The recording is in use by another program: " + path.toStdString());
    } catch (const std::runtime_error &) {
        throw std::runtime_error(cannotOpen);
    }
    xavRecording recording(name);
    // Loading never throws for a bad file; a file that is not there (or
    // cannot be opened) would otherwise play as silence without a word.
    if (recording.internals.state() == baseRecording::headerState::newFile)
        throw std::runtime_error(cannotOpen);
    m_dataOffset = recording.internals.dataOffset();
    m_dataSize = recording.audio.dataSize.get();
    m_sizeUnknown = recording.audio.sizeUnknown.get();
}

AuConverterIODevice::~AuConverterIODevice() = default;

bool AuConverterIODevice::isSequential() const
{
    return true;
}

qint64 AuConverterIODevice::sizeLocked() const
{
    if (!m_file)
        return 0;
    return 2 * m_dataSize;
}

qint64 AuConverterIODevice::size() const
{
    std::lock_guard lock(m_streamLock);
    return sizeLocked();
}

qint64 AuConverterIODevice::pos() const
{
    std::lock_guard lock(m_streamLock);
    return m_position;
}

bool AuConverterIODevice::seek(qint64 position)
{
    std::lock_guard lock(m_streamLock);
    if (!m_file || position < 0 || position > sizeLocked())
        return false;
    m_position = position & ~qint64(1);
    return true;
}

bool AuConverterIODevice::atEnd() const
{
    // Also asked on the sound-server thread, which got this device from the
    // player through the output (AuPlayer::startOutput).
    threadHandOver::handOverTo(this);
    std::lock_guard lock(m_streamLock);
    // A logger that is still writing has not reached the end yet.
    return m_position == sizeLocked() && !(m_file && m_sizeUnknown);
}

qint64 AuConverterIODevice::bytesAvailable() const
{
    return size() + QIODevice::bytesAvailable();
}

void AuConverterIODevice::close()
{
    std::lock_guard lock(m_streamLock);
    m_file.reset();
    m_position = 0;
    m_waiting = false;
}

void AuConverterIODevice::setVolume(float volume)
{
    std::lock_guard lock(m_lock);
    m_volume = volume;
}

float AuConverterIODevice::volume() const
{
    std::lock_guard lock(m_lock);
    return m_volume;
}

void AuConverterIODevice::reloadPostprocessor()
{
    m_postprocessor->reload();
}

QString AuConverterIODevice::failure() const
{
    std::lock_guard lock(m_streamLock);
    return m_failure;
}

bool AuConverterIODevice::waitingForFile() const
{
    std::lock_guard lock(m_streamLock);
    return m_waiting;
}

std::optional<qint64> AuConverterIODevice::readAudio(qint64 offset, std::uint8_t *into, qint64 count)
{
    // A writer (the logger, an editor) holds the exclusive lock while it
    // changes the file; the shared one keeps us out of its way.
    std::optional<lowlevel_file::read_lock> reading;
    try {
        reading.emplace(*m_file, m_playback ? kTryOnce : lowlevel_file::timeout_t());
    } catch (const lowlevel_file::temporarily_unavailable &) {
        return std::nullopt;
    }
    const int fd = m_file->handle();
    if (m_sizeUnknown)
        followWriter(fd);
    count = std::min(count, m_dataSize - offset);
    qint64 done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, into + done, std::size_t(count - done), off_t(m_dataOffset + offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw lowlevel_file::file_error(errno, "File read failed", m_file->path(), "pread");
        }
        if (n == 0)
            break; // the file is shorter than its header says
        done += n;
    }
    return done;
}

void AuConverterIODevice::followWriter(int fd)
{
    // A recording the logger is still writing grows behind our back, its
    // audio reaching to the end of the file; an editor may move the audio
    // meanwhile, and the logger settles the size word when the call ends.
    // Called under the shared lock, so the header is whole.
    struct stat st { };
    if (::fstat(fd, &st) != 0)
        throw lowlevel_file::file_error(errno, "File read failed", m_file->path(), "fstat");
    au::headerBuffer header { };
    const ssize_t n = ::pread(fd, header.data(), header.size(), 0);
    if (n < 0 && errno != EINTR)
        throw lowlevel_file::file_error(errno, "File read failed", m_file->path(), "pread");
    if (n < qint64(au::dataSizeAndStatus::offset + 4) || !au::hasMagic(header.data())) {
        // Not a header we can follow: keep what the file holds past the
        // offset we know.
        m_dataSize = std::max(m_dataSize, qint64(st.st_size) - m_dataOffset);
        return;
    }
    const au::auWords words = au::decodeWords(header, qint64(st.st_size));
    m_dataOffset = words.dataOffset;
    m_sizeUnknown = words.sizeUnknown;
    m_dataSize = words.sizeUnknown ? std::max<qint64>(qint64(st.st_size) - m_dataOffset, 0) : words.dataSize;
}

void AuConverterIODevice::refreshSize()
{
    std::lock_guard lock(m_streamLock);
    if (!m_file || !m_sizeUnknown)
        return;
    // Never throws: a file that cannot be read any more is reported by the
    // next read, which ends the stream with the reason.
    try {
        const lowlevel_file::read_lock reading(*m_file, m_playback ? kTryOnce : lowlevel_file::timeout_t());
        followWriter(m_file->handle());
    } catch (const std::exception &) {
        // locked by the writer just now, or unreadable: the next read tells
    }
}

bool AuConverterIODevice::followsWriter() const
{
    std::lock_guard lock(m_streamLock);
    return m_file && m_sizeUnknown;
}

void AuConverterIODevice::askForNextPull()
{
    // The output stops pulling after a read that delivered nothing; a
    // readyRead() makes it pull again.
    if (m_retryPending.exchange(true))
        return;
    // Started on the device's own thread, whichever thread pulled.
    QMetaObject::invokeMethod(&m_retry, qOverload<>(&QTimer::start));
}

void AuConverterIODevice::fail(const QString &reason)
{
    qWarning() << "reading" << m_path << "failed:" << reason;
    std::lock_guard lock(m_streamLock);
    m_failure = reason;
    m_waiting = false;
}

qint64 AuConverterIODevice::readData(char *data, qint64 maxSize)
{
    // The audio output calls this from its timer: an exception would leave
    // through the event loop, and the output would call again 20 ms later.
    try {
        return readBlock(data, maxSize);
    } catch (const std::exception &e) {
        fail(QString::fromUtf8(e.what()));
    } catch (...) {
        fail(tr("Reading the recording failed"));
    }
    return 0;
}

qint64 AuConverterIODevice::readBlock(char *data, qint64 maxSize)
{
    std::lock_guard lock(m_streamLock);
    if (!m_file || !m_failure.isEmpty() || maxSize <= 0)
        return 0;
    if (m_position >= sizeLocked() && !m_sizeUnknown)
        return 0; // the end: no lock needed to know that
    const qint64 block = std::min(maxSize, m_playback ? kPlaybackBlock : kPlainBlock);
    m_raw.resize(std::size_t(block / 2 + 1));
    const std::optional<qint64> got = readAudio(m_position / 2, m_raw.data(), qint64(m_raw.size()));
    m_waiting = !got;
    if (!got) {
        askForNextPull();
        return 0;
    }
    const qint64 samples = *got;
    if (samples <= 0) {
        // Caught up with a logger that is still writing: what it appends
        // next is played when it comes, so this is no end.
        if (m_sizeUnknown && m_playback) {
            m_waiting = true;
            askForNextPull();
        }
        return 0;
    }
    m_raw.resize(std::size_t(samples));

    const double linear = volume();
    const float gain = float(linear * linear * linear);
    m_pcm.resize(std::size_t(samples));
    if (gain == 1.0f) {
        dsp::expandUlaw(m_raw, m_pcm);
    } else {
        for (std::size_t i = 0; i < m_raw.size(); ++i)
            m_pcm[i] = std::int16_t(float(dsp::kUlawExpansion[m_raw[i]]) * gain);
    }
    if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        qToLittleEndian<std::int16_t>(m_pcm.data(), m_pcm.size(), m_pcm.data());

    const qint64 skip = m_position % 2;
    const qint64 n = std::min(2 * samples - skip, block);
    std::memcpy(data, reinterpret_cast<const char *>(m_pcm.data()) + skip, std::size_t(n));
    m_postprocessor->process(m_position, data, n);
    m_position += n;
    m_delivered += n;
    return n;
}

qint64 AuConverterIODevice::readLineData(char *, qint64)
{
    return 0;
}

qint64 AuConverterIODevice::writeData(const char *, qint64)
{
    return 0;
}
