#include "BandEnergyMeter.h"

#include "vectorOps.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kSampleRate = 8000.0f;
// 8.5 Hz and 1.7 Hz as fractions of the sample rate.
constexpr float kEdge = 0.0010625f;
constexpr float kBinSpacing = 0.0002125f;
constexpr float kEnergyWindow = 0.002125f;

// Weights c[k] of `count` bins at first + b * kBinSpacing (normalised), for a
// window of `length` samples: the sum of cosines in closed form.
std::vector<float> binSumWeights(double first, int count, int length)
{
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

BandEnergyMeter::BandEnergyMeter(std::span<const float> frequenciesHz, int windowLength)
    : m_windowLength(std::max(windowLength, 0))
    , m_frequencies(frequenciesHz.begin(), frequenciesHz.end())
    , m_lags(static_cast<std::size_t>(m_windowLength))
{
    if (!frequenciesHz.empty()) {
        m_low = frequenciesHz.front() / kSampleRate - kEdge;
        const float high = frequenciesHz.back() / kSampleRate + kEdge;
        m_bins = 1 + static_cast<int>((high - m_low) / kBinSpacing);
        m_binsPerUnit = static_cast<float>(m_bins) / (high - m_low);
        m_energyWidth = 1 + static_cast<int>(m_binsPerUnit * kEnergyWindow);
    }
    m_totalWeights = binSumWeights(m_low, m_bins, m_windowLength);
    for (float f : m_frequencies)
        m_energyWeights.push_back(windowWeights(f));
    m_energies.resize(m_frequencies.size());
}

std::vector<float> BandEnergyMeter::windowWeights(float frequencyHz) const
{
    // The window's first bin index is truncated as a float, like the bins.
    const int first = static_cast<int>((frequencyHz / kSampleRate - kEdge - m_low) * m_binsPerUnit);
    const int begin = std::max(first, 0);
    const int end = std::min(first + m_energyWidth, m_bins);
    return binSumWeights(static_cast<double>(m_low) + static_cast<double>(begin) * kBinSpacing, end - begin,
                         m_windowLength);
}

void BandEnergyMeter::measure(const float *samples)
{
    dsp::autocorrelation(std::span(samples, static_cast<std::size_t>(m_windowLength)), m_lags);
    measureLags(m_lags);
}

void BandEnergyMeter::measureLags(std::span<const float> lags)
{
    if (lags.data() != m_lags.data())
        std::copy_n(lags.begin(), std::min(lags.size(), m_lags.size()), m_lags.begin());
    m_total = static_cast<float>(dsp::dot(m_lags, m_totalWeights));
    for (std::size_t j = 0; j < m_energies.size(); ++j)
        m_energies[j] = static_cast<float>(dsp::dot(m_lags, m_energyWeights[j]));
}

float BandEnergyMeter::energy(float frequencyHz) const
{
    const auto own = std::find(m_frequencies.begin(), m_frequencies.end(), frequencyHz);
    if (own != m_frequencies.end())
        return m_energies[static_cast<std::size_t>(own - m_frequencies.begin())];
    return static_cast<float>(dsp::dot(m_lags, windowWeights(frequencyHz)));
}
