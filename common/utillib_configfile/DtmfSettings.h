#pragma once

#include <array>

/// Settings of the DTMF detector as "DTMF.ini" holds them. Durations are in
/// seconds, lengths in samples at 8000 Hz; the frequencies are fixed.
struct DtmfSettings {
    float analysisInterval = 30.0f;
    std::array<float, 4> rowFrequencies { 697.0f, 770.0f, 852.0f, 941.0f };
    std::array<float, 4> columnFrequencies { 1209.0f, 1336.0f, 1477.0f, 1633.0f };
    int chunkSize = 200;
    int step = 200;
    float threshold = 0.3f;
    int minToneLength = 200;
    float digitRelativeThreshold = 0.5f;
    float interdigitDelay = 5.0f;

    bool operator==(const DtmfSettings &) const = default;
};

/// The largest values the detector settings may take (the smallest is 0 for
/// all of them but the step): the preferences dialog offers no more, and
/// reading an INI file refuses more. Lengths and steps in samples, the rest
/// as stored.
inline constexpr int kMaxDtmfLength = 9999; ///< chunk size, step, minimum tone length
/// Every block costs the same however long it is; blocks closer than this
/// would make one recording cost more than ten times the default's.
inline constexpr int kMinDtmfStep = 4;
inline constexpr float kMaxDtmfValue = 9999.0f; ///< thresholds, interdigit delay
inline constexpr float kMaxAnalysisSeconds = 99999.0f; ///< analysis interval, caller-ID length
