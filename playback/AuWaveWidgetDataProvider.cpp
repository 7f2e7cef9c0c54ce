/*
 * Reads the waveform's samples from a decoding device through one byte window, refilling it
 * whenever a requested sample lies outside it. Sums of magnitudes come from a summary that already
 * covers the span, or else from the window in whole runs; while a summary is being filled, each
 * run goes through its add(). sample() and sumOfMagnitudes() share the window, so either call may
 * refill it. refresh() drops the window so that the next read refills it against the device's new
 * size.
 */
#include "AuWaveWidgetDataProvider.h"

#include "AuConverterIODevice.h"
#include "WaveSummary.h"

#include <QtEndian>

#include <cmath>
#include <cstdlib>

namespace {

// Sums over fewer samples read them: the summary's blocks cut at both ends
// would count for too much of them.
constexpr quint64 kSummarizedSpan = 16 * WaveSummary::kBlock;

} // namespace

// The base fallback makes one sample() call per index, both ends included; first > last gives 0.
double WaveWidgetDataProvider::sumOfMagnitudes(quint64 first, quint64 last)
{
    double sum = 0;
    for (quint64 i = first; i <= last; ++i)
        sum += std::abs(int(sample(i)));
    return sum;
}

AuWaveWidgetDataProvider::AuWaveWidgetDataProvider(std::shared_ptr<AuConverterIODevice> device)
    : m_device(std::move(device))
{
    // Unbuffered, so reads go straight into the window and not through a second QIODevice buffer.
    m_device->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

quint64 AuWaveWidgetDataProvider::sampleCount()
{
    // Two bytes per sample; an odd trailing byte is not counted: 20001 bytes give 10000 samples.
    return quint64(m_device->size() / 2);
}

void AuWaveWidgetDataProvider::refresh()
{
    m_device->refreshSize();
    m_valid = false; // the window may end where the writer was
}

bool AuWaveWidgetDataProvider::windowHolds(quint64 byteOffset) const
{
    // Both bytes of the sample must be held: for a 1000-byte window from byte 5000, offset 5998 is
    // held because 5999 < 6000.
    return m_valid && byteOffset >= m_windowStart && byteOffset + 1 < m_windowStart + quint64(m_window.size());
}

void AuWaveWidgetDataProvider::fillWindow(quint64 byteOffset)
{
    // Reads until the window is full or the device gives nothing more; the window then shrinks to
    // what arrived. Near the end it is shorter, and after a failed seek it is empty, which
    // windowHolds() rejects.
    m_window.resize(kWindowBytes);
    qint64 got = 0;
    if (m_device->seek(qint64(byteOffset))) {
        while (got < kWindowBytes) {
            const qint64 n = m_device->read(m_window.data() + got, kWindowBytes - got);
            if (n <= 0)
                break;
            got += n;
        }
    }
    m_window.resize(got);
    m_windowStart = byteOffset;
    m_valid = true;
}

qint16 AuWaveWidgetDataProvider::windowSample(quint64 byteOffset) const
{
    return qFromLittleEndian<qint16>(m_window.constData() + (byteOffset - m_windowStart));
}

qint16 AuWaveWidgetDataProvider::sample(quint64 index)
{
    const quint64 offset = 2 * index;
    if (!windowHolds(offset))
        fillWindow(offset);
    // Checked again because a window refilled at the end may not reach the offset; such a sample
    // reads as 0.
    return windowHolds(offset) ? windowSample(offset) : qint16(0);
}

double AuWaveWidgetDataProvider::sumOfMagnitudes(quint64 first, quint64 last)
{
    // Only spans of more than kSummarizedSpan samples, and only when the summary covers them;
    // otherwise the samples are read.
    if (m_using && last >= first + kSummarizedSpan)
        if (const std::optional<double> summed = m_using->sum(first, last))
            return *summed;
    double sum = 0;
    for (quint64 i = first; i <= last;) {
        const quint64 offset = 2 * i;
        if (!windowHolds(offset)) {
            fillWindow(offset);
            if (!windowHolds(offset))
                break; // past the end: the rest reads as 0
        }
        // For a window of 1000 bytes from byte 2000, samples 1000..1499 are held and windowEnd is
        // 1500.
        const quint64 windowEnd = (m_windowStart + quint64(m_window.size())) / 2; // first sample not held
        const quint64 stop = std::min(last + 1, windowEnd);
        const auto *samples = m_window.constData() + (offset - m_windowStart);
        // add() stores the run in the summary and returns its sum, so the run is not summed a
        // second time.
        if (m_filling) {
            sum += double(m_filling->add(i, samples, stop - i));
        } else {
            // A 64-bit total, because a run can reach 500000 samples of up to 32768 each.
            std::int64_t part = 0;
            for (quint64 k = 0; k < stop - i; ++k)
                part += std::abs(int(qFromLittleEndian<qint16>(samples + 2 * k)));
            sum += double(part);
        }
        i = stop;
    }
    return sum;
}
