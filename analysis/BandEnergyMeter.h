#pragma once

#include "goertzel.h"

#include <complex>
#include <span>
#include <vector>

/// Measures how the energy of a window of samples spreads over a band around
/// a group of DTMF frequencies: single DFT bins 1.7 Hz apart from 8.5 Hz
/// below the lowest to 8.5 Hz above the highest frequency, their powers and
/// the band total. One thread at a time.
class BandEnergyMeter {
public:
    /// `frequenciesHz` ascending, at 8000 samples per second; every
    /// measurement covers `windowLength` samples.
    BandEnergyMeter(std::span<const float> frequenciesHz, int windowLength);

    /// Meters the `windowLength()` samples starting at `samples`.
    void measure(const float *samples);

    int windowLength() const { return m_windowLength; }
    int bins() const { return m_bins; }
    /// Sum of the powers of every bin of the last measurement.
    float total() const { return m_total; }
    /// Sum of the powers of the bins within 8.5 Hz of `frequencyHz` (the
    /// window starts at its lower edge).
    float energy(float frequencyHz) const;

private:
    int m_windowLength;
    float m_low;
    int m_bins;
    float m_binsPerUnit;
    int m_energyWidth;
    dsp::goertzelBank m_bank;
    std::vector<std::complex<float>> m_values;
    std::vector<float> m_power;
    float m_total = 0.0f;
};
