#include "AuPlayer.h"

#include "AuConverterIODevice.h"
#include "TimeStretchDevice.h"
#include "ThreadHandOver.h"

#include <QAudioSink>
#include <QDebug>

#include <algorithm>
#include <utility>

namespace {

constexpr int kBufferBytes = 16000; // one second
// An idle output whose played time stands still this long has played out
// all it will, even if its clock never quite reaches the end.
constexpr qint64 kStalledMs = 1000;
// How far behind a logger that is still writing End starts playback.
constexpr qint64 kLiveLagSeconds = 1;

} // namespace

QAudioFormat AuPlayer::audioFormat()
{
    QAudioFormat format;
    format.setSampleRate(8000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

AuPlayer::AuPlayer(const QAudioDevice &device, QObject *parent, FilterFactory filters)
    : QObject(parent)
    , m_filters(std::move(filters))
{
    if (!setDevice(device))
        m_status = tr("No audio output device");
}

AuPlayer::~AuPlayer()
{
    // Closing an output runs the event loop for a moment: nothing may reach
    // this player through it any more.
    if (QAudioSink *output = std::exchange(m_output, nullptr)) {
        output->stop();
        delete output;
    }
    releaseDecoder();
}

bool AuPlayer::setDevice(const QAudioDevice &device)
{
    if (device.isNull() || !device.isFormatSupported(audioFormat()))
        return false;

    const qint64 position = heardPosition();
    const QAudio::State previous = m_output ? m_output->state() : QAudio::StoppedState;
    if (m_output)
        m_output->stop();

    m_device = device;
    if (m_output)
        m_output->deleteLater(); // its close runs the event loop: not in here
    m_output = new QAudioSink(m_device, audioFormat(), this);
    m_status.clear();

    const bool playing = previous == QAudio::ActiveState || previous == QAudio::IdleState;
    if ((playing || previous == QAudio::SuspendedState) && play(m_path)) {
        seek(position);
        if (previous == QAudio::SuspendedState)
            suspend();
    }
    return true;
}

bool AuPlayer::play(const QString &path)
{
    if (!m_output) {
        m_status = tr("No audio output device");
        return false;
    }
    if (path.isEmpty()) {
        m_output->stop();
        return false;
    }
    m_output->stop();
    releaseDecoder();

    m_path = path;
    try {
        m_decoder = createDecoder(path);
    } catch (const std::exception &e) {
        m_status = QString::fromStdString(e.what());
        qWarning() << "play" << path << m_status;
        return false;
    }
    // Unbuffered: a seek must not leave stale audio in the device's buffer.
    m_decoder->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_decoder->setVolume(audibleVolume());
    m_stretch = new TimeStretchDevice(m_decoder, this);
    m_stretch->setSpeed(m_speed);
    m_stretch->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_status.clear();
    startOutput();
    return true;
}

AuConverterIODevice *AuPlayer::createDecoder(const QString &path)
{
    return new AuConverterIODevice(path, this, true, makeFilters());
}

std::shared_ptr<AuConverterIODevice::Postprocessor> AuPlayer::makeFilters() const
{
    if (m_filters)
        return m_filters();
    return std::make_shared<NullPostprocessor>();
}

void AuPlayer::startOutput()
{
    m_output->setBufferSize(kBufferBytes);
    m_deliveredAtStart = m_stretch->deliveredBytes();
    m_lastProcessed = -1;
    // The output's sound-server thread asks the decoder, through the stretch
    // stage, whether it is at its end.
    threadHandOver::handOverFrom(m_decoder);
    m_output->start(m_stretch);
}

void AuPlayer::releaseDecoder()
{
    if (!m_decoder)
        return;
    delete std::exchange(m_stretch, nullptr);
    m_decoder->close();
    delete m_decoder;
    m_decoder = nullptr;
}

void AuPlayer::stop()
{
    if (m_output)
        m_output->stop();
}

void AuPlayer::suspend()
{
    if (m_output)
        m_output->suspend();
}

bool AuPlayer::resume()
{
    if (!m_output)
        return false;
    m_output->resume();
    return true;
}

bool AuPlayer::drained()
{
    const qint64 processed = m_output->processedUSecs();
    const qint64 given = m_stretch ? m_stretch->deliveredBytes() - m_deliveredAtStart : 0;
    const qint64 bytesPerSecond = bitsPerSecond() / 8;
    if (processed * bytesPerSecond / 1000000 >= given)
        return true;
    if (processed != m_lastProcessed) {
        m_lastProcessed = processed;
        m_sinceProcessedMoved.start();
        return false;
    }
    return m_sinceProcessedMoved.elapsed() >= kStalledMs;
}

QAudio::State AuPlayer::state()
{
    if (!m_output)
        return QAudio::StoppedState;
    const QAudio::State state = m_output->state();
    if (state == QAudio::StoppedState && m_output->error() != QAudio::NoError)
        m_status = tr("Audio output error");
    if (state == QAudio::StoppedState || !m_decoder)
        return state;
    if (const QString failure = m_decoder->failure(); !failure.isEmpty()) {
        m_status = failure;
        m_output->stop();
        return QAudio::StoppedState;
    }
    // An idle output is the end only once the recording has been read to its
    // end: right after a writer lets go of the file the output may not have
    // asked for the rest yet.
    if (state == QAudio::IdleState && (m_decoder->waitingForFile() || !m_decoder->atEnd() || !drained()))
        return QAudio::ActiveState;
    return state;
}

qint64 AuPlayer::position() const
{
    return m_decoder ? m_decoder->pos() : 0;
}

qint64 AuPlayer::heardPosition() const
{
    if (!m_decoder)
        return 0;
    const qint64 position = m_decoder->pos();
    if (!m_output || m_output->state() == QAudio::StoppedState)
        return position;
    // The output has played part of what it was given; the stretch stage
    // knows where in the recording that part ends.
    const qint64 given = m_stretch->deliveredBytes() - m_deliveredAtStart;
    const qint64 played
        = std::clamp<qint64>(m_output->processedUSecs() * (bitsPerSecond() / 8) / 1000000, 0, given);
    return std::min(m_stretch->recordingPosition(m_deliveredAtStart + played), position) & ~qint64(1);
}

qint64 AuPlayer::size() const
{
    return m_decoder ? m_decoder->size() : 0;
}

qint64 AuPlayer::seek(qint64 position)
{
    if (m_stretch)
        m_stretch->seekRecording(position);
    return this->position();
}

qint64 AuPlayer::seekToEnd()
{
    if (!m_decoder)
        return 0;
    if (!m_decoder->followsWriter())
        return seek(size());
    m_decoder->refreshSize();
    return seek(std::max<qint64>(size() - kLiveLagSeconds * (bitsPerSecond() / 8), 0));
}

bool AuPlayer::isLive() const
{
    return m_decoder && m_decoder->followsWriter();
}

qint64 AuPlayer::skip(qint64 bytes)
{
    if (!m_decoder)
        return 0;
    return seek(std::clamp<qint64>(position() + bytes, 0, size()));
}

void AuPlayer::setVolume(float volume)
{
    m_volume = volume;
    if (m_decoder)
        m_decoder->setVolume(audibleVolume());
}

void AuPlayer::setMuted(bool muted)
{
    m_muted = muted;
    if (m_decoder)
        m_decoder->setVolume(audibleVolume());
}

void AuPlayer::reloadFilters()
{
    if (m_decoder)
        m_decoder->reloadPostprocessor();
}

void AuPlayer::setSpeed(double speed)
{
    speed = std::clamp(speed, TimeStretchDevice::kMinSpeed, TimeStretchDevice::kMaxSpeed);
    if (speed == m_speed)
        return;
    m_speed = speed;
    if (!m_stretch)
        return;
    // What the output already holds (up to a second) plays at the old speed:
    // restarting the output to drop it costs a longer gap on a busy machine.
    m_stretch->setSpeed(speed);
}

int AuPlayer::bitsPerSecond() const
{
    if (!m_output)
        return 0;
    const QAudioFormat format = m_output->format();
    return format.bytesPerSample() * 8 * format.sampleRate();
}
