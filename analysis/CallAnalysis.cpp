/*
 * Analyses the opening of a recording. analyseRecording checks and opens the file, records its
 * header values, reads up to kAnalysedOpeningBytes of µ-law audio and hands them to
 * analyseSamples. That skips the leading digital silence, expands the rest to floats, and runs the
 * caller-ID decoder and the DTMF detector over their configured spans. It derives a direction from
 * what they found.
 */
#include "CallAnalysis.h"
#include "LocalPath.h"

#include "ApplyFindings.h"
#include "CallerIdDecoder.h"
#include "DtmfDetector.h"
#include "alignedBuffer.h"
#include "g711.h"
#include "xavRecording.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

// Full-scale reference of the silence level on the µ-law expansion scale.
constexpr double kSilenceReference = 15482.1;

// Samples in `seconds` of audio, at most `available`; settings that are not a
// positive number of seconds give none.
std::int64_t samplesIn(double seconds, int sampleRate, std::int64_t available)
{
    // 12 s at 8000 Hz wants 96000 samples; with 90000 available it gives 90000. NaN, zero or
    // negative seconds fail the test and give 0.
    const double wanted = seconds * sampleRate;
    if (!(wanted > 0.0))
        return 0;
    return wanted >= static_cast<double>(available) ? available : static_cast<std::int64_t>(wanted);
}

} // namespace

FoundValues analyseSamples(const AnalysisConfiguration &configuration, const std::uint8_t *bytes, std::int64_t n,
                           const StopRequest &stop)
{
    FoundValues found;
    // The level is used as a power ratio (divided by 10): −40 dB gives 10^−4 · 15482.1 ≈ 1.55,
    // truncated to 1. Audio then starts at the first byte whose expansion exceeds magnitude 1.
    const int silenceLimit
        = static_cast<int>(std::pow(10.0, configuration.silenceLevelDb / 10.0) * kSilenceReference);
    // A negative n is treated as no bytes.
    const std::uint8_t *end = bytes + std::max<std::int64_t>(n, 0);
    const std::uint8_t *first
        = std::find_if(bytes, end, [&](std::uint8_t code) { return std::abs(dsp::ulawToLinear(code)) > silenceLimit; });
    const std::int64_t m = end - first;
    // Empty or wholly silent input returns nothing found and no direction.
    if (m == 0)
        return found;

    dsp::alignedVector<float> samples(static_cast<std::size_t>(m));
    std::transform(first, end, samples.begin(), [](std::uint8_t code) { return float(dsp::ulawToLinear(code)); });

    // Both spans count from the first non-silent sample, not from the file's start, and neither
    // exceeds the remaining samples.
    const auto cid = decodeCallerId(samples.data(), samplesIn(configuration.cidLength, configuration.sampleRate, m));
    const auto digits
        = detectDtmf(samples.data(), samplesIn(configuration.dtmf.analysisInterval, configuration.sampleRate, m),
                     configuration.dtmf, stop);

    found.callerName = cid.name;
    found.callerNumber = cid.number;
    found.dtmfDigits = digits.value_or(std::string());
    // Caller ID decides first: any name or number, an absence label included, makes the call
    // incoming whatever digits were found.
    if (!cid.name.empty() || !cid.number.empty())
        found.direction = incoming;
    else if (dtmfFound(digits))
        found.direction = outgoing;
    return found;
}

RecordingAnalysisResult analyseRecording(const RecordingInfoPtr &recording, const AnalysisConfiguration &configuration,
                                         const StopRequest &stop)
{
    RecordingAnalysisResult result;
    result.recording = recording;
    const std::string path = localpath::toBytes(recording->path);
    std::error_code error;
    // These error_code overloads do not throw; a failed query reads as false.
    if (!std::filesystem::exists(path, error))
        throw RecordingAnalysisError(QStringLiteral("File \"%1\" doesn't exist!").arg(recording->path).toStdString());
    if (!std::filesystem::is_regular_file(path, error))
        throw RecordingAnalysisError("\"" + recording->path.toStdString() + "\" is not a recording file");

    xavRecording file(path);
    if (file.internals.state() == baseRecording::headerState::newFile)
        throw RecordingAnalysisError("Can't read recording \"" + recording->path.toStdString() + "\"");
    // The findings are offered against the file, which may have changed since it was listed.
    result.header = headerValuesOf(file);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kAnalysedOpeningBytes));
    const std::int64_t count = file.audio.read(0, bytes.data(), kAnalysedOpeningBytes);
    // A non-positive count leaves every finding absent, so the result carries only the header
    // values.
    if (count <= 0)
        return result;

    const FoundValues found = analyseSamples(configuration, bytes.data(), count, stop);
    // Every finding is set, even when empty; changedFindings later ignores the empty ones.
    result.newDirection.emplace(found.direction);
    result.newCallerId = QString::fromLatin1(found.callerNumber);
    result.newCallerName = QString::fromLatin1(found.callerName);
    result.newDtmf = QString::fromLatin1(found.dtmfDigits);
    return result;
}
