/*
 * Builds per-block magnitude sums as the renderer feeds samples in order. m_covered is stored with
 * release ordering only when a block is complete, and sum() loads it with acquire ordering and
 * reads only blocks below it, so the reader sees finished block values.
 */
#include "WaveSummary.h"

#include <QtEndian>

#include <algorithm>
#include <cstdlib>

// The block count rounds up: 1000 samples make 16 blocks, the last holding 40.
WaveSummary::WaveSummary(quint64 samples)
    : m_blocks(std::size_t((samples + kBlock - 1) / kBlock), 0)
    , m_samples(samples)
{
}

namespace {

quint64 magnitudes(const char *samples, quint64 count)
{
    quint64 total = 0;
    for (quint64 k = 0; k < count; ++k, samples += 2)
        total += quint64(std::abs(int(qFromLittleEndian<qint16>(samples))));
    return total;
}

} // namespace

quint64 WaveSummary::add(quint64 first, const char *samples, quint64 count)
{
    // One past the last sample given.
    const quint64 given = first + count;
    if (!m_broken && first > m_next)
        m_broken = true; // a stretch was skipped: what is covered stays right
    // Samples before the next one to summarize (or all, once broken) are
    // only counted; so are those past the recording's end.
    const quint64 from = m_broken ? given : std::clamp(m_next, first, given);
    // Clipped to the recording's length: samples beyond it are counted but not stored.
    const quint64 end = std::max(from, std::min(given, m_samples));
    // With m_next 100, first 80 and count 50, from is 100 and end is 130; samples 80..99 are only
    // counted, and 100..129 are summarized.
    quint64 total = magnitudes(samples, from - first);
    for (quint64 i = from; i < end;) {
        // To the end of the current block, or of what was given.
        const quint64 stop = std::min((i / kBlock + 1) * kBlock, end);
        const quint64 part = magnitudes(samples + 2 * (i - first), stop - i);
        // 32 bits per block are enough: 64 samples of at most 32768 sum to 2097152.
        m_open += quint32(part);
        total += part;
        i = stop;
        // A block closes at a multiple of kBlock or at the recording's last sample. Only then does
        // covered move on, so a half-filled block never counts as done.
        if (i % kBlock == 0 || i == m_samples) {
            m_blocks[std::size_t((i - 1) / kBlock)] = m_open;
            m_open = 0;
            m_covered.store(i, std::memory_order_release);
        }
    }
    if (!m_broken)
        m_next = std::max(m_next, end);
    return total + magnitudes(samples + 2 * (end - first), given - end);
}

std::optional<double> WaveSummary::sum(quint64 first, quint64 last) const
{
    // An empty range, or one not yet covered, gives nothing, and the caller reads the samples
    // itself.
    if (first > last || last >= covered())
        return std::nullopt;
    const quint64 firstBlock = first / kBlock;
    const quint64 lastBlock = last / kBlock;
    // Every block holds kBlock samples except a short last one, e.g. 40 in a recording of 1000
    // samples.
    const auto size = [this](quint64 block) { return double(std::min(kBlock, m_samples - block * kBlock)); };
    if (firstBlock == lastBlock)
        return m_blocks[std::size_t(firstBlock)] * double(last - first + 1) / size(firstBlock);
    // The first block counts from `first` to its end, the middle blocks whole, and the last block
    // up to `last`.
    double total = m_blocks[std::size_t(firstBlock)] * double((firstBlock + 1) * kBlock - first) / size(firstBlock);
    for (quint64 b = firstBlock + 1; b < lastBlock; ++b)
        total += m_blocks[std::size_t(b)];
    total += m_blocks[std::size_t(lastBlock)] * double(last - lastBlock * kBlock + 1) / size(lastBlock);
    return total;
}
