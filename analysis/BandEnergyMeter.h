#pragma once

#include <span>
#include <vector>

/// Measures how the energy of a window of samples spreads over a band around
/// a group of DTMF frequencies: single DFT bins 1.7 Hz apart from 8.5 Hz
/// below the lowest to 8.5 Hz above the highest frequency, their powers and
/// the band total.
///
/// A sum of bin powers |X(f)|^2 over a window is a quadratic form in the
/// samples: sum over lags k of r[k] * c[k], with r the window's
/// autocorrelation and c[k] = sum over the bins of 2 cos(2 pi f k) (c[0] the
/// bin count). The meter measures that way: one autocorrelation per window
/// instead of a DFT per bin. One thread at a time.
class BandEnergyMeter {
public:
    /// `frequenciesHz` ascending, at 8000 samples per second; every
    /// measurement covers `windowLength` samples.
    BandEnergyMeter(std::span<const float> frequenciesHz, int windowLength);

    /// Meters the `windowLength()` samples starting at `samples`.
    void measure(const float *samples);
    /// The same from the window's autocorrelation (`windowLength()` lags), so
    /// meters of one window can share it.
    void measureLags(std::span<const float> lags);

    int windowLength() const { return m_windowLength; }
    /// The autocorrelation of the last window.
    std::span<const float> lags() const { return m_lags; }
    int bins() const { return m_bins; }
    /// Sum of the powers of every bin of the last measurement.
    float total() const { return m_total; }
    /// Sum of the powers of the bins within 8.5 Hz of `frequencyHz` (the
    /// window starts at its lower edge). Quick for the meter's own frequencies.
    float energy(float frequencyHz) const;

private:
    std::vector<float> windowWeights(float frequencyHz) const;

    int m_windowLength;
    float m_low = 0.0f;
    int m_bins = 0;
    float m_binsPerUnit = 0.0f;
    int m_energyWidth = 0;
    std::vector<float> m_frequencies;
    std::vector<float> m_totalWeights;
    std::vector<std::vector<float>> m_energyWeights;
    std::vector<float> m_lags;
    float m_total = 0.0f;
    std::vector<float> m_energies;
};
