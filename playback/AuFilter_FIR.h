#pragma once

#include "AuFilter.h"

#include <array>
#include <complex>
#include <mutex>
#include <vector>

/// A linear-phase FIR filter of 400 taps designed from a desired response
/// given per hertz (8000 Hz sampling) and applied by FFT overlap-add in
/// blocks of 1023 samples. The pass gain is 0.8; the delay is 200 samples.
/// Edit the response from any thread while another thread filters.
class AuFilter_FIR : public AuFilter {
public:
    static constexpr int kSampleRate = 8000;
    static constexpr int kBins = 4000;
    static constexpr int kTaps = 400;
    static constexpr int kBlock = 1023;
    // Any length >= kBlock + kTaps - 1 gives the same linear convolution; a
    // power of two makes the transforms far cheaper than the bare minimum.
    static constexpr int kFftLength = 2048;
    static constexpr float kPassGain = 0.8f;

    AuFilter_FIR();

    /// Every frequency passes at the pass gain.
    void passAll();
    /// Frequencies from `lower` up to (not including) `upper` hertz are cut;
    /// an empty or inverted range changes nothing.
    void rejectBand(int lower, int upper);

    void reset() override { }
    void process(qint64 position, char *data, qint64 length) override;
    void load(QSettings &) override { }
    void save(QSettings &) const override { }

private:
    void design();
    void filterBlock(char *data, qint64 first, qint64 count);

    std::mutex m_lock; // guards the response, the taps and their spectrum
    std::vector<std::complex<float>> m_desired;
    std::array<float, kTaps - 1> m_tail {};
    std::vector<float> m_taps;
    std::vector<float> m_work;
    std::vector<std::complex<float>> m_tapSpectrum;
    std::vector<std::complex<float>> m_blockSpectrum;
    bool m_designed = false;
};
