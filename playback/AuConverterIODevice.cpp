#include "AuConverterIODevice.h"
#include "LocalPath.h"

#include "TestPostprocessor.h"
#include "g711.h"
#include "xavRecording.h"

#include <QDebug>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <stdexcept>

AuConverterIODevice::AuConverterIODevice(
    const QString &path, QObject *parent, bool playback, std::shared_ptr<Postprocessor>)
    : QIODevice(parent)
    , m_playback(playback)
{
    qDebug() << "CREATED";
    if (m_playback)
        m_postprocessor = std::make_shared<TestPostprocessor>();
    else
        m_postprocessor = std::make_shared<NullPostprocessor>();
    m_path = path;
    m_recording = std::make_shared<xavRecording>(localpath::toBytes(path));
    // Loading never throws for a bad file; a file that is not there (or
    // cannot be opened) would otherwise play as silence without a word.
    if (m_recording->internals.state() == baseRecording::headerState::newFile)
        throw std::runtime_error("Can't open the recording " + path.toStdString());
}

AuConverterIODevice::~AuConverterIODevice() = default;

bool AuConverterIODevice::isSequential() const
{
    return true;
}

qint64 AuConverterIODevice::sizeLocked() const
{
    if (!m_recording)
        return 0;
    return 2 * qint64(m_recording->audio.dataSize.get());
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
    if (!m_recording || position < 0 || position > sizeLocked())
        return false;
    m_position = position & ~qint64(1);
    return true;
}

bool AuConverterIODevice::atEnd() const
{
    std::lock_guard lock(m_streamLock);
    return m_position == sizeLocked();
}

qint64 AuConverterIODevice::bytesAvailable() const
{
    return size() + QIODevice::bytesAvailable();
}

void AuConverterIODevice::close()
{
    std::lock_guard lock(m_streamLock);
    m_recording.reset();
    m_position = 0;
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

qint64 AuConverterIODevice::readRaw(qint64 sampleOffset, qint64 count)
{
    m_raw.resize(std::size_t(count));
    qint64 got = m_recording->audio.read(sampleOffset, m_raw.data(), count);
    // A recording the logger is still writing grows behind our back: look at
    // its header again once the audio known so far is used up.
    if (got < count && m_recording->audio.sizeUnknown.get()) {
        m_recording->reload();
        got += m_recording->audio.read(sampleOffset + got, m_raw.data() + got, count - got);
    }
    m_raw.resize(std::size_t(got));
    return got;
}

qint64 AuConverterIODevice::readData(char *data, qint64 maxSize)
{
    std::lock_guard lock(m_streamLock);
    if (!m_recording || maxSize <= 0)
        return 0;
    const qint64 block = std::min(maxSize, m_playback ? kPlaybackBlock : kPlainBlock);
    const qint64 samples = readRaw(m_position / 2, block / 2 + 1);
    if (samples == 0)
        return 0;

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
