#include "IPPBitLevelCIDAnalyzer.h"

#include "biquad.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace {

// Peak gain 1.0 at 1200 Hz and at 2200 Hz; the low-pass passes the bit rate.
constexpr dsp::biquadTaps kMarkBandPass{0.312f, -0.0f, -0.312f, 1.0f, -0.8189f, 0.3761f};
constexpr dsp::biquadTaps kSpaceBandPass{0.312f, 0.0f, -0.312f, 1.0f, 0.2179f, 0.3761f};
constexpr dsp::biquadTaps kLowPass{0.0807f, 0.0726f, 0.0807f, 1.0f, -1.2799f, 0.5278f};

constexpr std::int64_t kInitialBlockSize = 1024;

std::int64_t roundUpTo32(std::int64_t n)
{
    return (n + 31) / 32 * 32;
}

} // namespace

struct IPPBitLevelCIDAnalyzer::Filters {
    dsp::biquad mark{kMarkBandPass};
    dsp::biquad space{kSpaceBandPass};
    dsp::biquad lowPass{kLowPass};
};

void IPPBitLevelCIDAnalyzer::setInput(const float *samples, std::int64_t count)
{
    m_error = kCidNoError;
    m_input = samples;
    m_count = samples ? std::max<std::int64_t>(count, 0) : 0;
    m_hasInput = samples != nullptr;
    m_blockSize = kInitialBlockSize;
    const auto needed = static_cast<std::size_t>(m_count);
    if (m_demodulated.size() < needed) {
        m_demodulated.resize(needed);
    }
}

std::int64_t IPPBitLevelCIDAnalyzer::consume(std::int64_t position, std::int64_t &requested)
{
    requested = std::clamp<std::int64_t>(requested, 0, m_count - position);
    return position + requested;
}

void IPPBitLevelCIDAnalyzer::run()
{
    if (!m_hasInput) {
        m_error = kCidNoInput;
        return;
    }
    std::optional<Filters> filters;
    try {
        filters.emplace();
    } catch (const std::invalid_argument &) {
        m_error = kCidFilterCreation;
        return;
    }

    std::int64_t blockSize = std::min(m_blockSize, m_count);
    std::int64_t position = 0; // first sample the frame decoder has not taken
    std::int64_t done = 0; // samples demodulated so far
    while (blockSize > 0) {
        if (position >= m_count || position + blockSize > m_count) {
            // What is left is shorter than the request: it is not decoded.
            finish();
            break;
        }
        if (done < position + blockSize) {
            if (position < done) {
                // Part of the request is demodulated already: only the rest,
                // in whole vectors where the input allows.
                blockSize = position + blockSize - done;
                if (done + roundUpTo32(blockSize) <= m_count)
                    blockSize = roundUpTo32(blockSize);
            }
            demodulate(*filters, done, blockSize);
            done += blockSize;
        }
        position = consume(position, blockSize);
        blockSize = roundUpTo32(blockSize);
    }
}

void IPPBitLevelCIDAnalyzer::demodulate(Filters &filters, std::int64_t first, std::int64_t count)
{
    const auto n = static_cast<std::size_t>(count);
    dsp::discriminate(filters.mark, filters.space, filters.lowPass, std::span(m_input + first, n),
                      std::span<float>(m_demodulated.data() + first, n));
}
