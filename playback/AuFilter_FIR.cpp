/*
 * Builds a windowed linear-phase FIR filter from an editable per-hertz response and applies it in
 * place to 16-bit samples. passAll and rejectBand edit the response and mark the design stale. The
 * next process() then redesigns the taps and recomputes their spectrum. It filters each block of
 * up to 1023 samples by FFT, carrying each block's 399-sample overlap into the next through the
 * tail. One mutex serialises editing and filtering.
 */
#include "AuFilter_FIR.h"

#include "RealFft.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace {

int binOf(int hertz)
{
    // Dividing and multiplying by the same rate leaves about the hertz value itself, clamped to
    // 0–4000, so 5000 Hz gives bin 4000.
    const int bin = int(float(hertz) / float(AuFilter_FIR::kSampleRate) * float(AuFilter_FIR::kSampleRate));
    return std::clamp(bin, 0, AuFilter_FIR::kBins);
}

} // namespace

AuFilter_FIR::AuFilter_FIR()
    : m_desired(kBins)
    , m_work(kFftLength)
    , m_blockSpectrum(kFftLength / 2 + 1)
{
    passAll();
}

void AuFilter_FIR::passAll()
{
    std::lock_guard lock(m_lock);
    std::fill(m_desired.begin(), m_desired.end(), std::complex<float>(kPassGain, 0.0f));
    m_designed = false;
}

void AuFilter_FIR::rejectBand(int lower, int upper)
{
    const int from = binOf(lower);
    const int to = binOf(upper);
    std::lock_guard lock(m_lock);
    for (int k = from; k < to; ++k)
        m_desired[std::size_t(k)] = 0.0f;
    m_designed = false;
}

void AuFilter_FIR::design()
{
    constexpr int kResponseLength = 2 * kBins - 2;
    constexpr int kHalf = kTaps / 2;
    std::vector<float> response(kResponseLength);
    realFft::inverse(m_desired, response);

    m_taps.resize(kTaps);
    for (int j = 0; j < kTaps; ++j) {
        // Rotates the periodic impulse response so its zero-time peak lands at tap 200: tap 0
        // reads index 7798 and tap 200 reads index 0. This makes the taps symmetric and the delay
        // 200 samples.
        const int source = (j - kHalf + kResponseLength) % kResponseLength;
        const double window = 0.54 - 0.46 * std::cos(2.0 * std::numbers::pi * j / kTaps);
        m_taps[std::size_t(j)] = response[std::size_t(source)] / float(kResponseLength) * float(window);
    }
    // Emptying the tap spectrum makes the next process() transform the new taps before filtering.
    m_tapSpectrum.clear();
    m_designed = true;
}

void AuFilter_FIR::process(qint64, char *data, qint64 length)
{
    const qint64 samples = length / 2;
    if (samples <= 0)
        return;
    std::lock_guard lock(m_lock);
    if (!m_designed)
        design();
    if (m_tapSpectrum.size() != std::size_t(kFftLength / 2 + 1)) {
        std::fill(m_work.begin(), m_work.end(), 0.0f);
        std::copy(m_taps.begin(), m_taps.end(), m_work.begin());
        m_tapSpectrum.resize(kFftLength / 2 + 1);
        realFft::forward(m_work, m_tapSpectrum);
    }
    for (qint64 first = 0; first < samples; first += kBlock)
        filterBlock(data, first, std::min<qint64>(kBlock, samples - first));
}

void AuFilter_FIR::filterBlock(char *data, qint64 first, qint64 count)
{
    // Samples may sit at odd addresses (a read that starts at an odd byte).
    char *block = data + 2 * first;
    // Zero padding to 2048 leaves room for all 1023 + 400 − 1 = 1422 output samples, so the
    // circular FFT product does not wrap.
    std::fill(m_work.begin(), m_work.end(), 0.0f);
    for (qint64 j = 0; j < count; ++j) {
        std::int16_t sample;
        std::memcpy(&sample, block + 2 * j, 2);
        m_work[std::size_t(j)] = float(sample);
    }

    realFft::forward(m_work, m_blockSpectrum);
    for (std::size_t k = 0; k < m_blockSpectrum.size(); ++k)
        m_blockSpectrum[k] *= m_tapSpectrum[k];
    realFft::inverse(m_blockSpectrum, m_work);
    const float scale = 1.0f / float(kFftLength);
    for (float &v : m_work)
        v *= scale;

    // The next block starts `count` samples later, so the part of this
    // block's response from there on is what it still owes the next one.
    for (std::size_t k = 0; k < m_tail.size(); ++k)
        m_work[k] += m_tail[k];
    std::copy_n(m_work.begin() + count, m_tail.size(), m_tail.begin());
    for (qint64 j = 0; j < count; ++j) {
        // Out-of-range values wrap, as a plain 16-bit store does.
        const auto sample = std::int16_t(std::int32_t(m_work[std::size_t(j)]));
        std::memcpy(block + 2 * j, &sample, 2);
    }
}
