#pragma once

#include <QtGlobal>

#include <atomic>
#include <optional>
#include <vector>

/// Sums of the sample magnitudes of a recording, per block of kBlock samples,
/// so that a zoomed waveform reads no audio for the stretches already
/// summarized. One thread fills it from the start on (the whole-recording
/// rendering, which reads every sample anyway) while another reads the part
/// already filled.
class WaveSummary {
public:
    static constexpr quint64 kBlock = 64;

    explicit WaveSummary(quint64 samples);

    quint64 samples() const { return m_samples; }
    /// Samples summarized so far, from the first.
    quint64 covered() const { return m_covered.load(std::memory_order_acquire); }

    /// Writer: `count` little-endian 16-bit samples from index `first`;
    /// returns the sum of all their magnitudes, so the reader that feeds it
    /// need not count them again. Samples already added are not added twice;
    /// a gap ends the summary where it is.
    quint64 add(quint64 first, const char *samples, quint64 count);

    /// Reader: the sum of magnitudes over samples first..last, nothing when
    /// they are not all summarized yet. A block cut by either end counts in
    /// proportion to its share: close enough to draw a column of many blocks.
    std::optional<double> sum(quint64 first, quint64 last) const;

private:
    std::vector<quint32> m_blocks;
    const quint64 m_samples;
    std::atomic<quint64> m_covered = 0;
    // Writer only.
    quint64 m_next = 0;
    quint32 m_open = 0; ///< the sum of the block being filled
    bool m_broken = false;
};
