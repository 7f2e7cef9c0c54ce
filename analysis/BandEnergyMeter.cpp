/*
 * Lays out DFT bins over a band of DTMF frequencies and precomputes, for one window length, the
 * lag weights whose dot product with a window's autocorrelation gives the summed bin power. The
 * constructor stores the whole band's weights first, then each frequency's window weights, in one
 * flat array. That lets measureLags get the total and every energy from a single dsp::dots call.
 */
#include "BandEnergyMeter.h"

#include "vectorOps.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace {

constexpr float kSampleRate = 8000.0f;
// 8.5 Hz and 1.7 Hz as fractions of the sample rate.
constexpr float kEdge = 0.0010625f;
constexpr float kBinSpacing = 0.0002125f;
// 17 Hz, the width of one frequency's window, as a fraction of the sample rate.
constexpr float kEnergyWindow = 0.002125f;

// Weights c[k] of `count` bins at first + b * kBinSpacing (normalised), for a
// window of `length` samples: the sum of cosines in closed form.
std::vector<float> binSumWeights(double first, int count, int length)
{
    // A negative length gives an empty vector. At lag 0 every cosine is 1, so the weight is the
    // bin count. For k of 1 or more, the sum of count cosines spaced d = 2π·spacing·k apart uses
    // the identity sin(count·d/2)/sin(d/2)·cos(a + (count−1)·d/2).
    std::vector<float> weights(static_cast<std::size_t>(std::max(length, 0)), 0.0f);
    if (count <= 0 || weights.empty())
        return weights;
    weights[0] = static_cast<float>(count);
    for (int k = 1; k < length; ++k) {
        const double half = std::numbers::pi * kBinSpacing * k;
        const double sum = std::sin(count * half) / std::sin(half)
                           * std::cos(2.0 * std::numbers::pi * first * k + (count - 1) * half);
        weights[static_cast<std::size_t>(k)] = static_cast<float>(2.0 * sum);
    }
    return weights;
}

} // namespace

BandLayout::BandLayout(std::span<const float> frequenciesHz)
{
    if (frequenciesHz.empty())
        return;
    // With 697 and 941 Hz: low ≈ 0.0860625 and high ≈ 0.1186875, so bins = 1 + 153 = 154,
    // binsPerUnit ≈ 4720 and energyWidth = 1 + 10 = 11.
    low = frequenciesHz.front() / kSampleRate - kEdge;
    const float high = frequenciesHz.back() / kSampleRate + kEdge;
    // The 1 counts the first bin; truncation drops the fraction of a spacing left below high.
    bins = 1 + static_cast<int>((high - low) / kBinSpacing);
    binsPerUnit = static_cast<float>(bins) / (high - low);
    energyWidth = 1 + static_cast<int>(binsPerUnit * kEnergyWindow);
}

float BandLayout::binFrequency(int i) const
{
    return low + static_cast<float>(i) * kBinSpacing;
}

BandLayout::Range BandLayout::window(float frequencyHz) const
{
    // The window's first bin index is truncated as a float, like the bins.
    const int first = static_cast<int>((frequencyHz / kSampleRate - kEdge - low) * binsPerUnit);
    return {std::max(first, 0), std::min(first + energyWidth, bins)};
}

BandEnergyMeter::BandEnergyMeter(std::span<const float> frequenciesHz, int windowLength)
    : m_windowLength(std::max(windowLength, 0))
    , m_layout(frequenciesHz)
    , m_frequencyCount(frequenciesHz.size())
{
    // The sums array in measureLags has room for the total plus kMaxFrequencies energies only.
    assert(frequenciesHz.size() <= BandEnergies::kMaxFrequencies);
    // The total's weights cover all `bins` bins starting at low.
    const auto total = binSumWeights(m_layout.low, m_layout.bins, m_windowLength);
    m_weights.assign(total.begin(), total.end());
    for (float f : frequenciesHz) {
        const auto weights = windowWeights(f);
        m_weights.insert(m_weights.end(), weights.begin(), weights.end());
    }
}

std::vector<float> BandEnergyMeter::windowWeights(float frequencyHz) const
{
    const BandLayout::Range range = m_layout.window(frequencyHz);
    // The window's bins start at low + begin · spacing, computed in double, with one weight per
    // lag for its end − begin bins.
    return binSumWeights(static_cast<double>(m_layout.low) + static_cast<double>(range.begin) * kBinSpacing,
                         range.end - range.begin, m_windowLength);
}

BandEnergies BandEnergyMeter::measure(const float *samples, std::span<float> lags) const
{
    assert(lags.size() >= static_cast<std::size_t>(m_windowLength));
    const auto own = lags.first(static_cast<std::size_t>(m_windowLength));
    // Only the first windowLength lags are written, so longer scratch is allowed.
    dsp::autocorrelation(std::span(samples, own.size()), own);
    return measureLags(own);
}

BandEnergies BandEnergyMeter::measureLags(std::span<const float> lags) const
{
    assert(lags.size() >= static_cast<std::size_t>(m_windowLength));
    // Every product at once: the lags are read and widened once.
    std::array<double, 1 + BandEnergies::kMaxFrequencies> sums{};
    // The weights are laid out as 1 + m_frequencyCount consecutive rows of m_windowLength each,
    // matching the order of sums.
    dsp::dots(lags.first(static_cast<std::size_t>(m_windowLength)), m_weights.data(), 1 + m_frequencyCount,
              sums.data());
    BandEnergies out;
    out.total = static_cast<float>(sums[0]);
    for (std::size_t j = 0; j < m_frequencyCount; ++j)
        out.energies[j] = static_cast<float>(sums[1 + j]);
    return out;
}

float BandEnergyMeter::energy(std::span<const float> lags, float frequencyHz) const
{
    // Unlike measureLags, this rebuilds the window's weights on every call instead of reading
    // m_weights.
    return static_cast<float>(dsp::dot(lags, windowWeights(frequencyHz)));
}
