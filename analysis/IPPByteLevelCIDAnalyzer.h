#pragma once

// Caller-ID frame decoder in plain C++ on top of IPPBitLevelCIDAnalyzer: no outside signal library.

#include "IPPBitLevelCIDAnalyzer.h"

#include <vector>

/// Frame decoder: finds a run of mark signal, takes the slicing threshold
/// from the signal before it, and reads asynchronous characters (a start bit,
/// eight data bits least significant first, a stop bit) at 1200 baud. An
/// error restarts the search for a mark run from where it happened.
class IPPByteLevelCIDAnalyzer : public IPPBitLevelCIDAnalyzer {
public:
    void setInput(const float *samples, std::int64_t count) override;

    /// Where the last mark run ended (the message's first sample).
    std::int64_t messageStart() const { return m_messageStart; }
    /// The bytes received since the last mark run.
    const std::vector<std::uint8_t> &bytes() const { return m_bytes; }

protected:
    std::int64_t consume(std::int64_t position, std::int64_t &requested) override;
    /// Byte `index` has just been stored; returns how many bytes the message
    /// holds in all (0: none wanted).
    virtual int onByte(int index);

private:
    enum State { kStart, kFindMark, kWaitStartBit, kReadCharacter, kStopBit };

    struct Step {
        std::int64_t position; ///< first sample not taken
        bool needsMore; ///< the step stopped at `end` and wants more samples
    };
    // One step of the state machine from sample `i` (below `end`).
    Step step(std::int64_t i, std::int64_t end);
    std::int64_t nextRequest() const;
    void restart();

    State m_state = kStart;
    std::int64_t m_counter = 0;
    bool m_beforeFirstCharacter = true;
    int m_expected = 0;
    int m_received = 0;
    float m_threshold = 0.0f;
    std::vector<std::uint8_t> m_bytes;
    std::int64_t m_messageStart = 0;
};
