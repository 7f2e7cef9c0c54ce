#include "TimeStretchDevice.h"

#include "AuConverterIODevice.h"

#include <soundtouch/SoundTouch.h>

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kRate = 8000;

} // namespace

TimeStretchDevice::TimeStretchDevice(AuConverterIODevice *source, QObject *parent)
    : QIODevice(parent)
    , m_source(source)
    , m_stretcher(std::make_unique<soundtouch::SoundTouch>())
{
    m_stretcher->setSampleRate(unsigned(kRate));
    m_stretcher->setChannels(1);
    // A source that waited for its file asks for the next pull; so do we.
    connect(m_source, &QIODevice::readyRead, this, &QIODevice::readyRead);
    m_segments.push_back({ 0, m_source->pos(), 1.0, false });
}

TimeStretchDevice::~TimeStretchDevice() = default;

void TimeStretchDevice::setSpeed(double speed)
{
    speed = std::clamp(speed, kMinSpeed, kMaxSpeed);
    std::lock_guard lock(m_lock);
    if (speed == m_speed)
        return;
    // What the stretcher holds comes out at the new speed; the mapping
    // restarts where the output has got to.
    const qint64 at = recordingPositionLocked(m_delivered);
    m_speed = speed;
    m_stretcher->setTempo(speed);
    startSegmentLocked(at, false);
}

double TimeStretchDevice::speed() const
{
    std::lock_guard lock(m_lock);
    return m_speed;
}

bool TimeStretchDevice::seekRecording(qint64 position)
{
    std::lock_guard lock(m_lock);
    if (!m_source->seek(position))
        return false;
    m_stretcher->clear();
    m_holding = false;
    m_flushed = false;
    startSegmentLocked(m_source->pos(), true);
    return true;
}

void TimeStretchDevice::startSegmentLocked(qint64 recordingStart, bool jump)
{
    // Segments the output has passed are no longer asked for, but the output
    // still plays what it holds of the last ones (up to its buffer).
    constexpr std::size_t kKept = 16;
    if (m_segments.size() >= kKept)
        m_segments.erase(m_segments.begin(), m_segments.end() - kKept / 2);
    if (!m_segments.empty() && m_segments.back().outputStart == m_delivered) {
        jump = jump || m_segments.back().jump;
        m_segments.pop_back();
    }
    m_segments.push_back({ m_delivered, recordingStart, m_speed, jump });
}

qint64 TimeStretchDevice::deliveredBytes() const
{
    std::lock_guard lock(m_lock);
    return m_delivered;
}

qint64 TimeStretchDevice::recordingPosition(qint64 played) const
{
    std::lock_guard lock(m_lock);
    return recordingPositionLocked(played);
}

qint64 TimeStretchDevice::recordingPositionLocked(qint64 played) const
{
    const Segment &last = m_segments.back();
    if (last.jump && played < last.outputStart) {
        const qint64 before = qint64(std::llround(double(last.outputStart - played) * last.speed));
        return std::max<qint64>(last.recordingStart - before, 0) & ~qint64(1);
    }
    auto segment = std::find_if(m_segments.rbegin(), m_segments.rend(),
        [played](const Segment &s) { return s.outputStart <= played; });
    const Segment &s = segment == m_segments.rend() ? m_segments.front() : *segment;
    const qint64 offset = std::max<qint64>(played - s.outputStart, 0);
    return (s.recordingStart + qint64(std::llround(double(offset) * s.speed))) & ~qint64(1);
}

qint64 TimeStretchDevice::readData(char *data, qint64 maxSize)
{
    std::lock_guard lock(m_lock);
    qint64 n = 0;
    if (m_speed == 1.0 && !m_holding)
        n = m_source->read(data, maxSize);
    else
        n = stretched(data, maxSize & ~qint64(1));
    n = std::max<qint64>(n, 0);
    m_delivered += n;
    return n;
}

bool TimeStretchDevice::feedSource()
{
    m_raw.resize(std::size_t(AuConverterIODevice::kPlaybackBlock));
    const qint64 got = m_source->read(m_raw.data(), qint64(m_raw.size()));
    if (got > 0) {
        const std::size_t count = std::size_t(got / 2);
        m_samples.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            m_samples[i] = float(qFromLittleEndian<std::int16_t>(m_raw.data() + 2 * i)) / 32768.0f;
        m_stretcher->putSamples(m_samples.data(), unsigned(count));
        m_holding = true;
        return true;
    }
    // The end of the recording: what the stretcher still holds comes out.
    // A source that waits for its file has not ended, nor may one that
    // follows a growing recording say atEnd() while the writer goes on:
    // flushing pads the stretch with a moment of silence.
    if (got == 0 && !m_flushed && m_source->atEnd() && !m_source->waitingForFile()
        && m_source->failure().isEmpty()) {
        m_stretcher->flush();
        m_flushed = true;
        return true;
    }
    return false;
}

qint64 TimeStretchDevice::stretched(char *data, qint64 maxSize)
{
    const unsigned wanted = unsigned(std::min<qint64>(maxSize / 2, AuConverterIODevice::kPlaybackBlock));
    while (m_stretcher->numSamples() == 0) {
        if (!feedSource()) {
            m_holding = m_stretcher->numUnprocessedSamples() > 0;
            return 0;
        }
    }
    m_samples.resize(wanted);
    const unsigned got = m_stretcher->receiveSamples(m_samples.data(), wanted);
    for (unsigned i = 0; i < got; ++i) {
        const float v = std::clamp(m_samples[i] * 32768.0f, -32768.0f, 32767.0f);
        qToLittleEndian<std::int16_t>(std::int16_t(std::lrint(v)), data + 2 * i);
    }
    m_holding = m_stretcher->numSamples() > 0 || m_stretcher->numUnprocessedSamples() > 0;
    return qint64(got) * 2;
}
