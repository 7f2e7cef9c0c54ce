#include "BandEnergyMeter.h"

#include "vectorOps.h"

#include <algorithm>

namespace {

constexpr float kSampleRate = 8000.0f;
// 8.5 Hz and 1.7 Hz as fractions of the sample rate.
constexpr float kEdge = 0.0010625f;
constexpr float kBinSpacing = 0.0002125f;
constexpr float kEnergyWindow = 0.002125f;

std::vector<float> binFrequencies(std::span<const float> frequenciesHz)
{
    std::vector<float> bins;
    if (frequenciesHz.empty())
        return bins;
    const float low = frequenciesHz.front() / kSampleRate - kEdge;
    const float high = frequenciesHz.back() / kSampleRate + kEdge;
    const int count = 1 + static_cast<int>((high - low) / kBinSpacing);
    bins.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        bins.push_back(low + static_cast<float>(i) * kBinSpacing);
    return bins;
}

} // namespace

BandEnergyMeter::BandEnergyMeter(std::span<const float> frequenciesHz, int windowLength)
    : m_windowLength(std::max(windowLength, 0))
    , m_low(frequenciesHz.empty() ? 0.0f : frequenciesHz.front() / kSampleRate - kEdge)
    , m_bank(binFrequencies(frequenciesHz), static_cast<std::size_t>(m_windowLength))
{
    m_bins = static_cast<int>(m_bank.size());
    const float high = frequenciesHz.empty() ? 0.0f : frequenciesHz.back() / kSampleRate + kEdge;
    m_binsPerUnit = high > m_low ? static_cast<float>(m_bins) / (high - m_low) : 0.0f;
    m_energyWidth = 1 + static_cast<int>(m_binsPerUnit * kEnergyWindow);
    m_values.resize(m_bank.size());
    m_power.resize(m_bank.size());
}

void BandEnergyMeter::measure(const float *samples)
{
    m_bank.run(samples, m_values.data());
    dsp::powerSpectrum(m_values, m_power);
    m_total = dsp::sum(m_power);
}

float BandEnergyMeter::energy(float frequencyHz) const
{
    const int first = static_cast<int>((frequencyHz / kSampleRate - kEdge - m_low) * m_binsPerUnit);
    const int begin = std::max(first, 0);
    const int end = std::min(first + m_energyWidth, m_bins);
    if (begin >= end)
        return 0.0f;
    return dsp::sum(std::span<const float>(m_power).subspan(static_cast<std::size_t>(begin),
                                                            static_cast<std::size_t>(end - begin)));
}
