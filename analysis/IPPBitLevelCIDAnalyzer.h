#pragma once

// Caller-ID demodulator written here on the project's own biquad filters (common/dsp): no outside signal library.

#include "alignedBuffer.h"

#include <cstdint>

/// Error codes of the caller-ID decoder layers (0 = none).
enum CidError : int {
    kCidNoError = 0,
    kCidFilterCreation = 257,
    kCidNoInput = 258,
    kCidFilterStep = 259,
    kCidIdleTooLong = 260,
    kCidStartBitTooShort = 261,
    kCidUnknownMessageType = 262,
    kCidChecksumMismatch = 263,
    kCidParameterTooLong = 264,
    kCidUnknownParameter = 265,
    kCidSdmfTooShort = 266,
};

/// Bell 202 demodulator: band-pass filters for mark (1200 Hz) and space
/// (2200 Hz), the difference of their squared outputs and a low-pass filter
/// give a baseband signal that is positive on mark (1) and negative on space
/// (0). It demodulates block by block, as far as the frame decoder above it
/// (`consume`) asks. One thread at a time; buffers survive from one input to
/// the next and only grow.
class IPPBitLevelCIDAnalyzer {
public:
    IPPBitLevelCIDAnalyzer() = default;
    IPPBitLevelCIDAnalyzer(const IPPBitLevelCIDAnalyzer &) = delete;
    IPPBitLevelCIDAnalyzer &operator=(const IPPBitLevelCIDAnalyzer &) = delete;
    virtual ~IPPBitLevelCIDAnalyzer() = default;

    /// The samples (µ-law expansion values, 8000 per second) to decode next;
    /// they must outlive `run`. Clears the error.
    virtual void setInput(const float *samples, std::int64_t count);
    /// Demodulates and hands the signal to `consume` until it asks for no
    /// more or the input runs out.
    void run();

    int error() const { return m_error; }

protected:
    /// Takes the demodulated samples `position .. position + requested - 1`;
    /// returns the position of the first sample not taken and sets
    /// `requested` to the count wanted next (0: done). This base takes them all.
    virtual std::int64_t consume(std::int64_t position, std::int64_t &requested);
    /// The input ran out before the request could be met.
    virtual void finish() {}

    const float *demodulated() const { return m_demodulated.data(); }
    std::int64_t inputCount() const { return m_count; }
    void setError(int code) { m_error = code; }

private:
    struct Filters;
    void demodulate(Filters &filters, std::int64_t first, std::int64_t count);

    int m_error = kCidNoError;
    const float *m_input = nullptr;
    std::int64_t m_count = 0;
    bool m_hasInput = false;
    std::int64_t m_blockSize = 1024;
    dsp::alignedVector<float> m_demodulated;
};
