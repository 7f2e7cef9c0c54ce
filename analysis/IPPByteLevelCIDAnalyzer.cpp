/*
 * Turns the demodulated signal into bytes with a five-state machine run from the bit-level loop.
 * consume calls step over the samples it was handed; each step moves to another state, stops at
 * the end and asks for more, or sets an error. An error is cleared, the machine returns to kStart
 * and asks for a new mark run. A character that brings the received count to onByte's last total
 * ends the run. State, counters, threshold and bytes persist across consume calls until setInput
 * resets them.
 */
#include "IPPByteLevelCIDAnalyzer.h"

#include <array>

namespace {

constexpr float kSamplesPerCharacter = 66.666664f; // ten bits at 1200 baud, 8000 samples per second
// Positive samples in a row that count as mark: 64 ms at 8000 per second.
constexpr std::int64_t kMarkRun = 512;
constexpr std::int64_t kThresholdHistory = 1280;
// Longest wait, in samples (100 ms), for a start or stop bit once characters have begun.
constexpr std::int64_t kLongestIdle = 800;
constexpr std::int64_t kStartBitCheck = 2;
// Middle of each data bit after the start bit's edge: (int)((i + 1.5) * 6.6666665 - 0.5).
constexpr std::array<std::int64_t, 8> kDataBitOffsets{9, 16, 22, 29, 36, 42, 49, 56};
// Samples one character read takes: just past the last data bit's middle at 56, which leaves the
// stop bit to kStopBit.
constexpr std::int64_t kCharacterAdvance = 62;
constexpr int kCharactersBeforeLength = 10;

} // namespace

void IPPByteLevelCIDAnalyzer::setInput(const float *samples, std::int64_t count)
{
    IPPBitLevelCIDAnalyzer::setInput(samples, count);
    m_state = kStart;
    m_counter = 0;
    m_received = 0;
    m_expected = 0;
    m_bytes.clear();
}

int IPPByteLevelCIDAnalyzer::onByte(int)
{
    return 0;
}

void IPPByteLevelCIDAnalyzer::restart()
{
    m_state = kStart;
}

std::int64_t IPPByteLevelCIDAnalyzer::consume(std::int64_t position, std::int64_t &requested)
{
    const std::int64_t end = position + requested;
    std::int64_t i = position;
    while (true) {
        const State before = m_state;
        const Step next = step(i, end);
        // Checked before completion so that an error set by onByte, such as a checksum mismatch,
        // restarts the search instead of ending the run.
        if (error() != kCidNoError) {
            // Search for a mark run again, from here.
            setError(kCidNoError);
            restart();
            requested = kMarkRun;
            return next.position;
        }
        // m_expected == 0 covers an onByte that wants no more bytes, as the base one does after
        // every byte.
        if (before == kReadCharacter && !next.needsMore && (m_received == m_expected || m_expected == 0)) {
            // The message is complete.
            restart();
            requested = 0;
            return next.position;
        }
        if (next.needsMore) {
            requested = nextRequest();
            return next.position;
        }
        i = next.position;
    }
}

std::int64_t IPPByteLevelCIDAnalyzer::nextRequest() const
{
    switch (m_state) {
    case kStart:
        return kMarkRun;
    case kFindMark:
        // In kFindMark m_expected is 10, so with no mark counted yet this asks for 10 × 66.67 +
        // 512 = 1178 samples: the mark run plus ten characters.
        return static_cast<std::int64_t>(static_cast<float>(m_expected) * kSamplesPerCharacter
                                         + static_cast<float>(kMarkRun - m_counter));
    default:
        // Enough for the characters still owed: 10 expected and 3 received ask for 7 × 66.67 → 466
        // samples.
        return static_cast<std::int64_t>(static_cast<float>(m_expected - m_received) * kSamplesPerCharacter);
    }
}

IPPByteLevelCIDAnalyzer::Step IPPByteLevelCIDAnalyzer::step(std::int64_t i, std::int64_t end)
{
    const float *signal = demodulated();
    switch (m_state) {
    case kStart:
        m_counter = 0;
        m_beforeFirstCharacter = true;
        // Ten characters are assumed until onByte reports the message length; this step consumes
        // no sample.
        m_expected = kCharactersBeforeLength;
        m_state = kFindMark;
        return {i, false};

    case kFindMark:
        for (; i < end; ++i) {
            m_counter = signal[i] > 0.0f ? m_counter + 1 : 0;
            if (m_counter == kMarkRun) {
                // The slicing threshold is the mean of the signal before the
                // mark run (the alternating seizure, where there is one).
                float sum = 0.0f;
                // With 1792 samples or fewer before this point the sum stays 0 and the threshold
                // is 0. Example: i = 2000 averages samples 208 to 1487.
                if (i > kMarkRun + kThresholdHistory) {
                    for (std::int64_t k = i - kMarkRun - kThresholdHistory; k <= i - kMarkRun - 1; ++k)
                        sum += signal[k];
                }
                m_threshold = sum / static_cast<float>(kThresholdHistory);
                m_received = 0;
                m_bytes.clear();
                m_messageStart = i + 1;
                m_state = kWaitStartBit;
                m_counter = 0;
                return {i + 1, false};
            }
        }
        return {end, true};

    case kWaitStartBit:
        for (; i < end; ++i) {
            // The start bit's edge is returned untaken, because kReadCharacter measures its
            // offsets from it.
            if (signal[i] < m_threshold) {
                m_beforeFirstCharacter = false;
                m_state = kReadCharacter;
                m_counter = 0;
                return {i, false};
            }
            ++m_counter;
            // Before the first character the mark may go on for any length.
            if (!m_beforeFirstCharacter && m_counter > kLongestIdle) {
                setError(kCidIdleTooLong);
                return {i + 1, false};
            }
        }
        return {end, true};

    case kReadCharacter: {
        // The edge stays untaken until 62 samples from it are demodulated.
        if (end - i < kCharacterAdvance)
            return {i, true};
        if (signal[i + kStartBitCheck] > m_threshold) {
            setError(kCidStartBitTooShort);
            return {i, false};
        }
        std::uint8_t byte = 0;
        for (std::size_t bit = 0; bit < kDataBitOffsets.size(); ++bit) {
            // Mark, above the threshold, is a 1; bit 0 comes first.
            if (signal[i + kDataBitOffsets[bit]] > m_threshold)
                byte |= static_cast<std::uint8_t>(1U << bit);
        }
        const int index = m_received;
        m_bytes.resize(static_cast<std::size_t>(index) + 1);
        m_bytes[static_cast<std::size_t>(index)] = byte;
        // An error set by onByte is seen by consume after this step returns.
        m_expected = onByte(index);
        ++m_received;
        m_state = kStopBit;
        m_counter = 0;
        return {i + kCharacterAdvance, false};
    }

    case kStopBit:
        for (; i < end; ++i) {
            // The signal is back at mark, so the next fall below the threshold is the next start
            // bit.
            if (signal[i] > m_threshold) {
                m_state = kWaitStartBit;
                m_counter = 0;
                return {i, false};
            }
            ++m_counter;
            if (m_counter > kLongestIdle) {
                setError(kCidIdleTooLong);
                return {i + 1, false};
            }
        }
        return {end, true};
    }
    return {end, true};
}
