#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

/// The DFT bins that measure a band around a group of DTMF frequencies at
/// 8000 samples per second: bins 1.7 Hz apart from 8.5 Hz below the lowest
/// to 8.5 Hz above the highest frequency; the energy of a frequency is the
/// sum of the bins within 8.5 Hz of it (the window starts at its lower edge).
struct BandLayout {
    /// Half-open range of bin indexes.
    struct Range {
        int begin = 0;
        int end = 0;
    };

    /// `frequenciesHz` ascending.
    explicit BandLayout(std::span<const float> frequenciesHz);

    /// Normalised frequency of bin `i`.
    float binFrequency(int i) const;
    /// The bins whose powers make the energy of `frequencyHz`, clipped to the band.
    Range window(float frequencyHz) const;

    float low = 0.0f;
    int bins = 0;
    float binsPerUnit = 0.0f;
    int energyWidth = 0;
};

/// What one measurement of a band found: the sum of the powers of every bin,
/// and the energies of the meter's own frequencies in their order.
struct BandEnergies {
    static constexpr std::size_t kMaxFrequencies = 8;
    float total = 0.0f;
    std::array<float, kMaxFrequencies> energies{};
};

/// Measures a band (BandLayout) over windows of a fixed length.
///
/// A sum of bin powers |X(f)|^2 over a window is a quadratic form in the
/// samples: sum over lags k of r[k] * c[k], with r the window's
/// autocorrelation and c[k] = sum over the bins of 2 cos(2 pi f k) (c[0] the
/// bin count). The meter measures that way: one autocorrelation per window
/// instead of a DFT per bin, which is cheaper for short windows. The weights
/// c are built once; a meter may be shared by threads.
class BandEnergyMeter {
public:
    /// At most BandEnergies::kMaxFrequencies `frequenciesHz`, ascending, at
    /// 8000 samples per second; every measurement covers `windowLength` samples.
    BandEnergyMeter(std::span<const float> frequenciesHz, int windowLength);

    int windowLength() const { return m_windowLength; }
    const BandLayout &layout() const { return m_layout; }

    /// Meters the `windowLength()` samples starting at `samples`; `lags` is
    /// scratch of `windowLength()` values and holds their autocorrelation after.
    BandEnergies measure(const float *samples, std::span<float> lags) const;
    /// The same from a window's autocorrelation (`windowLength()` lags), so
    /// meters of one window can share it.
    BandEnergies measureLags(std::span<const float> lags) const;
    /// The energy of any frequency from a window's autocorrelation.
    float energy(std::span<const float> lags, float frequencyHz) const;

private:
    std::vector<float> windowWeights(float frequencyHz) const;

    int m_windowLength;
    BandLayout m_layout;
    std::size_t m_frequencyCount;
    // The total's weights, then each frequency's, `m_windowLength` apiece.
    std::vector<double> m_weights;
};
