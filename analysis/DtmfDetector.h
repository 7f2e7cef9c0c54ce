#pragma once

#include "DtmfSettings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

/// Polled by long analysis loops; true asks them to stop. Empty: never stop.
using StopRequest = std::function<bool()>;

/// An analysis that was asked to stop before it had finished.
class AnalysisStopped : public std::runtime_error {
public:
    AnalysisStopped()
        : std::runtime_error("Analysis stopped")
    {
    }
};

struct DtmfDetectorTables;

/// The DTMF detector prepared for one set of settings: the meters' tables
/// are built once, and detect() may run on several threads at once.
///
/// The work of one detection grows with the number of samples only: blocks
/// are metered either one by one from their autocorrelation (cheap for short
/// blocks that do not overlap much) or by sliding DFT bins that cost the
/// same per sample whatever the block length and step, whichever costs less
/// for the settings.
class DtmfDetector {
public:
    explicit DtmfDetector(const DtmfSettings &settings);
    ~DtmfDetector();
    DtmfDetector(const DtmfDetector &) = delete;
    DtmfDetector &operator=(const DtmfDetector &) = delete;

    const DtmfSettings &settings() const { return m_settings; }

    /// The touch-tone digits dialled in `samples[0 .. n - 1]` (µ-law
    /// expansion values, ±32124 scale, 8000 per second), or nothing when no
    /// acceptable digit string was found. A present string has at least three
    /// characters; one of three to five characters holds digits only.
    /// Settings that cannot describe a scan (a chunk, step or tone length not
    /// above 0) find nothing. `stop` is polled every few thousand samples;
    /// when it returns true the detection ends with AnalysisStopped. Any
    /// thread; runs wholly on the caller's.
    std::optional<std::string> detect(const float *samples, std::int64_t n, const StopRequest &stop = {}) const;

    /// The detector for `settings`, built at the first request and shared by
    /// later ones (the last few settings asked for are kept). Any thread.
    static std::shared_ptr<const DtmfDetector> prepared(const DtmfSettings &settings);

private:
    DtmfSettings m_settings;
    std::unique_ptr<const DtmfDetectorTables> m_tables;
};

/// `DtmfDetector::prepared(settings)->detect(samples, n, stop)`.
std::optional<std::string> detectDtmf(const float *samples, std::int64_t n, const DtmfSettings &settings,
                                      const StopRequest &stop = {});

/// Whether `detectDtmf` found digits: a present, non-empty string.
inline bool dtmfFound(const std::optional<std::string> &digits)
{
    return digits && !digits->empty();
}
