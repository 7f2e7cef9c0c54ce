#pragma once

#include "alignedBuffer.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace dsp {

/// Powers |X(f)|^2 of windows of one fixed length for many frequencies,
/// where the windows' starts only move forward (overlapping or not).
///
/// Two Goertzel recurrences run over the whole signal per frequency: one at
/// the window's end and one `length` samples behind it. A window's DFT value
/// is the difference of their outputs, X = Y(end) - a^length Y(start - 1)
/// with a = exp(j w), so every sample costs the same whatever the length and
/// the overlap of the windows. The tables are built once and may be shared
/// between threads; each pass over a signal keeps its own `cursor`.
class slidingGoertzelBank {
public:
    /// `frequencies` normalised (cycles per sample).
    slidingGoertzelBank(std::span<const float> frequencies, std::size_t length);

    std::size_t size() const { return m_count; }
    std::size_t length() const { return m_length; }

    /// One pass over one signal. One thread at a time.
    class cursor {
    public:
        /// `x` holds `n` samples and must outlive the cursor.
        cursor(const slidingGoertzelBank &bank, const float *x, std::int64_t n);

        /// out[k] = |X(frequencies[k])|^2 over x[start .. start + length - 1].
        /// `start` never decreases from one call to the next, the window lies
        /// inside the samples, and `out` holds `size()` values.
        void powers(std::int64_t start, float *out);

    private:
        void advanceTo(std::int64_t end);

        const slidingGoertzelBank &m_bank;
        const float *m_x;
        std::int64_t m_n;
        std::int64_t m_next = 0; // samples the leading recurrence has taken
        alignedVector<float> m_state;
    };

private:
    std::size_t m_length;
    std::size_t m_count;
    std::size_t m_tiles;
    // Per frequency, padded to whole tiles: 2 cos(w), and the readout
    // coefficients of X = s1 + A s2 + G g1 + H g2 (real and imaginary parts).
    alignedVector<float> m_cos2;
    alignedVector<float> m_ar, m_ai, m_gr, m_gi, m_hr, m_hi;
};

} // namespace dsp
