#pragma once

#include "DtmfSettings.h"

#include <filesystem>

/// Everything one analysis run needs, read once before its first recording.
struct AnalysisConfiguration {
    DtmfSettings dtmf;
    /// Seconds of the opening handed to the caller-ID decoder ("CIDLength").
    float cidLength = 12.0f;
    int sampleRate = 8000;
    /// Leading samples at or below this level are digital silence and skipped.
    float silenceLevelDb = -40.0f;
};

/// Reads the caller-ID length from `cidIni` (a missing file reads as the
/// default) and the DTMF settings from `dtmfIni` (created holding only its
/// section when missing). Throws what the INI layer throws for malformed
/// files and values and for files that cannot be opened.
AnalysisConfiguration loadAnalysisConfiguration(const std::filesystem::path &cidIni,
                                                const std::filesystem::path &dtmfIni);

/// The same from the program's own "CID.ini" and "DTMF.ini".
AnalysisConfiguration loadAnalysisConfiguration();
