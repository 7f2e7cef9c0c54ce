#pragma once

#include "alignedBuffer.h"

#include <complex>
#include <span>

namespace dsp {

/// The unnormalised DFT value of a real signal at normalised frequency `f`
/// (cycles per sample): X(f) = sum over n of x[n] * exp(-j 2 pi f n).
std::complex<float> goertzel(std::span<const float> x, float f);

/// The same DFT value for many frequencies over windows of one fixed length.
/// The coefficients are computed once; `run` then costs about three float
/// operations per frequency and sample. `run` may be called from several
/// threads at once.
class goertzelBank {
public:
    goertzelBank(std::span<const float> frequencies, std::size_t length);

    std::size_t size() const { return m_count; }
    std::size_t length() const { return m_length; }

    /// out[k] = X(frequencies[k]) over x[0 .. length - 1]. `x` must hold
    /// `length()` samples and `out` `size()` values.
    void run(const float *x, std::complex<float> *out) const;

private:
    std::size_t m_length;
    // 2 cos(w) per frequency, padded to whole tiles with zeros.
    alignedVector<float> m_cos2;
    // cos(w), sin(w) and exp(-j w (length - 1)) per frequency.
    std::vector<float> m_cos;
    std::vector<float> m_sin;
    std::vector<std::complex<float>> m_phase;
    std::size_t m_count;
};

} // namespace dsp
