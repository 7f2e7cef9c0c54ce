/*
 * Builds detector settings for fuzzing from the input, drawing each field in turn from its allowed
 * range.
 */
#pragma once

#include "DtmfSettings.h"
#include "FuzzSupport.h"

namespace fuzz {

/// Detector settings read from the input, each within its allowed range.
inline DtmfSettings dtmfSettingsFrom(InputReader &input)
{
    DtmfSettings settings;
    // The draw order fixes which input bytes feed each field, so reordering these lines changes
    // what every saved reproducer decodes to.
    settings.analysisInterval = input.floatIn(0.0f, kMaxAnalysisSeconds);
    settings.chunkSize = input.intIn(0, kMaxDtmfLength);
    // Unlike chunkSize and minToneLength, step is never below kMinDtmfStep.
    settings.step = input.intIn(kMinDtmfStep, kMaxDtmfLength);
    settings.threshold = input.floatIn(0.0f, kMaxDtmfValue);
    settings.minToneLength = input.intIn(0, kMaxDtmfLength);
    settings.digitRelativeThreshold = input.floatIn(0.0f, kMaxDtmfValue);
    settings.interdigitDelay = input.floatIn(0.0f, kMaxDtmfValue);
    return settings;
}

} // namespace fuzz
