#pragma once

#include "AnalysisConfiguration.h"
#include "DtmfDetector.h"
#include "RecordingAnalysisResult.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

/// Audio bytes of a recording's opening that one analysis looks at (12.5 s).
inline constexpr std::int64_t kAnalysedOpeningBytes = 100000;

/// What the detectors found in one opening.
struct FoundValues {
    /// Incoming when caller ID was found, else outgoing when DTMF digits
    /// were found, else not known.
    std::optional<direction_t> direction;
    std::string callerName;
    std::string callerNumber;
    /// Empty when no acceptable digit string was found.
    std::string dtmfDigits;
};

/// Runs both detectors over `n` µ-law bytes, after the leading digital
/// silence. `stop` is polled as the DTMF scan goes; when it returns true the
/// analysis ends with AnalysisStopped. Any thread.
FoundValues analyseSamples(const AnalysisConfiguration &configuration, const std::uint8_t *bytes, std::int64_t n,
                           const StopRequest &stop = {});

/// A recording that cannot be analysed: the message names it.
class RecordingAnalysisError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Analyses the opening of `recording`'s file. The result carries the
/// file's header values as read first, every finding, each present
/// (possibly empty), and no marks; a file without audio gives a result with
/// nothing found. Throws RecordingAnalysisError
/// ("File "%1" doesn't exist!", or that the file cannot be read) and the
/// recording library's errors, and AnalysisStopped when `stop` asked it to
/// stop. Any thread; opens its own recording object.
RecordingAnalysisResult analyseRecording(const RecordingInfoPtr &recording, const AnalysisConfiguration &configuration,
                                         const StopRequest &stop = {});
