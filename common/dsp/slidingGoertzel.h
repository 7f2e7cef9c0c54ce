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
/// A Goertzel recurrence runs over the whole signal per frequency; its
/// output Y(n) is the DFT of everything up to n. A window's DFT value is the
/// difference X = Y(end) - a^length Y(start - 1) with a = exp(j w), Y(start -
/// 1) kept from when the recurrence passed the window's start (or, when too
/// many windows overlap to keep them all, from a second recurrence running
/// `length` samples behind). So every sample costs the same whatever the
/// length and the overlap of the windows. The tables are built once and may
/// be shared between threads; each pass over a signal keeps its own `cursor`.
class slidingGoertzelBank {
public:
    /// `frequencies` normalised (cycles per sample).
    slidingGoertzelBank(std::span<const float> frequencies, std::size_t length);

    std::size_t size() const { return m_count; }
    std::size_t length() const { return m_length; }

    /// One pass over one signal. One thread at a time.
    class cursor {
    public:
        /// `x` holds `n` samples and must outlive the cursor; the windows
        /// start at multiples of `step`.
        cursor(const slidingGoertzelBank &bank, const float *x, std::int64_t n, std::int64_t step);

        /// out[k] = |X(frequencies[k])|^2 over x[start .. start + length - 1].
        /// `start` is a multiple of the step and never decreases from one
        /// call to the next, the window lies inside the samples, and `out`
        /// holds `size()` values.
        void powers(std::int64_t start, float *out);

    private:
        // About 1.7 MB of snapshots at most with the DTMF detector's bins.
        static constexpr std::int64_t kMaxSnapshots = 512;
        static constexpr std::int64_t kMinSnapshotStep = 16;

        void advanceTo(std::int64_t end);
        void run(std::int64_t end, bool withLag);
        float *snapshot(std::int64_t index);

        const slidingGoertzelBank &m_bank;
        const float *m_x;
        std::int64_t m_n;
        std::int64_t m_step;
        std::int64_t m_next = 0; // samples the leading recurrence has taken
        alignedVector<float> m_state;
        std::int64_t m_slots = 0; // 0: the lagging recurrence runs instead
        std::int64_t m_nextSnapshot = 0;
        alignedVector<float> m_snapshots;
    };

private:
    std::size_t m_length;
    std::size_t m_count;
    std::size_t m_tiles;
    // Per frequency, padded to whole tiles: 2 cos(w), and the readout
    // coefficients (real and imaginary parts) of Y = s1 + A s2 and of
    // X = Y(end) + G Y(start - 1).
    alignedVector<float> m_cos2;
    alignedVector<float> m_ar, m_ai, m_gr, m_gi;
};

} // namespace dsp
