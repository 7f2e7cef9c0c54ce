#include "DtmfDetector.h"

#include "BandEnergyMeter.h"
#include "goertzel.h"
#include "slidingGoertzel.h"
#include "vectorOps.h"

#include <algorithm>
#include <array>
#include <complex>
#include <list>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kDigitMap = "123A456B789C*0#D";
constexpr double kSampleRate = 8000.0;
// Below this band total (µ-law expansion scale) a tone is too faint to trust.
constexpr float kMinimumBandTotal = 1e10f;
// How often, in samples scanned, a detection asks whether it should stop.
constexpr std::int64_t kStopPollSamples = 4096;

// Relative costs of the two ways to meter a block, in about the time of one
// multiply-add of an autocorrelation lag (measured on x86-64 with AVX2; only
// the order of magnitude matters for the choice).
constexpr double kLagOverhead = 6.0; // per lag: setting up and summing its vector
constexpr double kDotCost = 0.5; // per weight and lag, in double
constexpr double kSlidingStepCost = 1.0; // per sample and bin (one or two recurrences)
constexpr double kSlidingReadCost = 2.0; // per block and bin
constexpr double kBankStepCost = 0.5; // per sample and bin of a fresh Goertzel bank

double autocorrelationCost(double length, int weights)
{
    return length * (length + 1.0) / 2.0 + length * kLagOverhead + weights * length * kDotCost;
}

std::array<float, 8> allFrequencies(const DtmfSettings &s)
{
    std::array<float, 8> all{};
    std::copy(s.rowFrequencies.begin(), s.rowFrequencies.end(), all.begin());
    std::copy(s.columnFrequencies.begin(), s.columnFrequencies.end(), all.begin() + 4);
    return all;
}

// The bins of `layout` as normalised frequencies, appended to `out`; the
// returned range is where they went.
BandLayout::Range appendBins(const BandLayout &layout, BandLayout::Range bins, std::vector<float> &out)
{
    const int first = static_cast<int>(out.size());
    for (int i = bins.begin; i < bins.end; ++i)
        out.push_back(layout.binFrequency(i));
    return {first, static_cast<int>(out.size())};
}

float sumOf(const float *values, BandLayout::Range range)
{
    return range.end > range.begin ? dsp::sumInFloat(std::span(values + range.begin, values + range.end)) : 0.0f;
}

// A frequency's window holds about ten bins: a plain loop beats a vector sum.
float windowSum(const float *values, BandLayout::Range range)
{
    float sum = 0.0f;
    for (int i = range.begin; i < range.end; ++i)
        sum += values[i];
    return sum;
}

} // namespace

/// Everything that depends on the settings only.
struct DtmfDetectorTables {
    explicit DtmfDetectorTables(const DtmfSettings &s);

    // Meters of the scanning blocks: one of the two ways.
    std::optional<BandEnergyMeter> rowsMeter;
    std::optional<BandEnergyMeter> columnsMeter;
    std::optional<dsp::slidingGoertzelBank> slidingBins; // row bins, then column bins
    // In the sliding bins: each group's band, and its frequencies' windows.
    BandLayout::Range rowBand, columnBand;
    std::array<BandLayout::Range, 4> rowWindows{}, columnWindows{};

    // Meters of a tone's middle: again one of two ways.
    std::optional<BandEnergyMeter> toneAll, toneRows, toneColumns;
    std::optional<dsp::goertzelBank> toneBins; // all eight frequencies' band, then each row's and column's window
    BandLayout::Range toneBand;
    std::array<BandLayout::Range, 4> toneRowWindows{}, toneColumnWindows{};
};

DtmfDetectorTables::DtmfDetectorTables(const DtmfSettings &s)
{
    const BandLayout rows(s.rowFrequencies);
    const BandLayout columns(s.columnFrequencies);

    if (s.chunkSize > 0 && s.step > 0) {
        const double bins = rows.bins + columns.bins;
        const double autocorrelationPerSample = autocorrelationCost(s.chunkSize, 10) / s.step;
        const double slidingPerSample = bins * (kSlidingStepCost + kSlidingReadCost / s.step);
        if (autocorrelationPerSample <= slidingPerSample) {
            rowsMeter.emplace(s.rowFrequencies, s.chunkSize);
            columnsMeter.emplace(s.columnFrequencies, s.chunkSize);
        } else {
            std::vector<float> frequencies;
            rowBand = appendBins(rows, {0, rows.bins}, frequencies);
            columnBand = appendBins(columns, {0, columns.bins}, frequencies);
            for (std::size_t i = 0; i < 4; ++i) {
                const auto row = rows.window(s.rowFrequencies[i]);
                rowWindows[i] = {rowBand.begin + row.begin, rowBand.begin + row.end};
                const auto column = columns.window(s.columnFrequencies[i]);
                columnWindows[i] = {columnBand.begin + column.begin, columnBand.begin + column.end};
            }
            slidingBins.emplace(frequencies, static_cast<std::size_t>(s.chunkSize));
        }
    }

    if (s.minToneLength > 0) {
        const auto every = allFrequencies(s);
        const BandLayout all(every);
        std::vector<float> frequencies;
        toneBand = appendBins(all, {0, all.bins}, frequencies);
        for (std::size_t i = 0; i < 4; ++i) {
            toneRowWindows[i] = appendBins(rows, rows.window(s.rowFrequencies[i]), frequencies);
            toneColumnWindows[i] = appendBins(columns, columns.window(s.columnFrequencies[i]), frequencies);
        }
        const double length = s.minToneLength;
        if (autocorrelationCost(length, 17) <= static_cast<double>(frequencies.size()) * length * kBankStepCost) {
            toneAll.emplace(every, s.minToneLength);
            toneRows.emplace(s.rowFrequencies, s.minToneLength);
            toneColumns.emplace(s.columnFrequencies, s.minToneLength);
        } else {
            toneBins.emplace(frequencies, static_cast<std::size_t>(s.minToneLength));
        }
    }
}

namespace {

/// Follows one frequency: its run length grows by a step for every block in
/// which it is the strongest of its group above the threshold.
class ToneTracker {
public:
    ToneTracker(int step, int minToneLength, float threshold)
        : m_step(step)
        , m_minToneLength(minToneLength)
        , m_threshold(threshold)
    {
    }

    void update(float share)
    {
        if (!(share > m_threshold))
            m_count = 0;
        else if (m_count <= m_minToneLength) // growing further changes nothing and could overflow
            m_count += m_step;
    }

    bool active() const { return m_count > m_minToneLength; }

private:
    std::int64_t m_count = 0;
    int m_step;
    int m_minToneLength;
    float m_threshold;
};

/// The trackers of the four row or the four column frequencies.
class FrequencyGroup {
public:
    explicit FrequencyGroup(const DtmfSettings &settings)
        : m_trackers{{{settings.step, settings.minToneLength, settings.threshold},
                      {settings.step, settings.minToneLength, settings.threshold},
                      {settings.step, settings.minToneLength, settings.threshold},
                      {settings.step, settings.minToneLength, settings.threshold}}}
    {
    }

    /// Classifies a block by its group's energies; the first active frequency, or -1.
    int classify(const BandEnergies &band)
    {
        int best = 0;
        float bestShare = -1.0f;
        for (int i = 0; i < 4; ++i) {
            const float share = band.total > 0.0f ? band.energies[static_cast<std::size_t>(i)] / band.total : 0.0f;
            if (share > bestShare) {
                bestShare = share;
                best = i;
            }
        }
        for (int i = 0; i < 4; ++i)
            m_trackers[static_cast<std::size_t>(i)].update(i == best ? bestShare : 0.0f);
        for (int i = 0; i < 4; ++i) {
            if (m_trackers[static_cast<std::size_t>(i)].active())
                return i;
        }
        return -1;
    }

private:
    std::array<ToneTracker, 4> m_trackers;
};

struct ToneRecord {
    int row;
    int column;
    std::int64_t end;
    float energy;
    float bandTotal;
};

} // namespace

namespace {

/// One detection's pass over its samples: the meters' scratch and state.
class DetectionPass {
public:
    DetectionPass(const DtmfSettings &settings, const DtmfDetectorTables &tables, const float *samples,
                  std::int64_t n)
        : m_settings(settings)
        , m_tables(tables)
        , m_samples(samples)
        , m_n(n)
    {
        if (tables.slidingBins) {
            m_cursor.emplace(*tables.slidingBins, samples, n, settings.step);
            m_powers.resize(tables.slidingBins->size());
        } else {
            m_lags.resize(static_cast<std::size_t>(settings.chunkSize));
        }
        if (tables.toneAll)
            m_toneLags.resize(static_cast<std::size_t>(settings.minToneLength));
        else if (tables.toneBins)
            m_toneValues.resize(tables.toneBins->size());
    }

    /// The row and column energies of the block at `t`; `t` never decreases.
    std::pair<BandEnergies, BandEnergies> measureBlock(std::int64_t t)
    {
        if (!m_cursor) {
            const BandEnergies rows = m_tables.rowsMeter->measure(m_samples + t, m_lags);
            return {rows, m_tables.columnsMeter->measureLags(m_lags)};
        }
        m_cursor->powers(t, m_powers.data());
        return {group(m_tables.rowBand, m_tables.rowWindows), group(m_tables.columnBand, m_tables.columnWindows)};
    }

    /// Meters a tone's middle over the minimum tone length: the band total
    /// over all eight frequencies and the energies of its row and column frequency.
    ToneRecord measureTone(int row, int column, std::int64_t start, std::int64_t end)
    {
        ToneRecord record{row, column, end, 0.0f, 0.0f};
        const std::int64_t length = m_settings.minToneLength;
        if (length > m_n)
            return record; // nothing to meter: the record can never be accepted
        // The window is kept inside the samples whatever the settings.
        const std::int64_t middle = (end + start) / 2;
        const std::int64_t first = std::clamp<std::int64_t>(middle - length / 2, 0, m_n - length);
        const auto r = static_cast<std::size_t>(row);
        const auto c = static_cast<std::size_t>(column);
        if (m_tables.toneAll) {
            record.bandTotal = m_tables.toneAll->measure(m_samples + first, m_toneLags).total;
            record.energy = m_tables.toneRows->measureLags(m_toneLags).energies[r]
                            + m_tables.toneColumns->measureLags(m_toneLags).energies[c];
            return record;
        }
        m_tables.toneBins->run(m_samples + first, m_toneValues.data());
        const auto power = [&](BandLayout::Range range) {
            float sum = 0.0f;
            for (int i = range.begin; i < range.end; ++i)
                sum += std::norm(m_toneValues[static_cast<std::size_t>(i)]);
            return sum;
        };
        record.bandTotal = power(m_tables.toneBand);
        record.energy = power(m_tables.toneRowWindows[r]) + power(m_tables.toneColumnWindows[c]);
        return record;
    }

private:
    BandEnergies group(BandLayout::Range band, const std::array<BandLayout::Range, 4> &windows) const
    {
        BandEnergies out;
        out.total = sumOf(m_powers.data(), band);
        for (std::size_t i = 0; i < 4; ++i)
            out.energies[i] = windowSum(m_powers.data(), windows[i]);
        return out;
    }

    const DtmfSettings &m_settings;
    const DtmfDetectorTables &m_tables;
    const float *m_samples;
    std::int64_t m_n;
    std::vector<float> m_lags;
    std::optional<dsp::slidingGoertzelBank::cursor> m_cursor;
    std::vector<float> m_powers;
    std::vector<float> m_toneLags;
    std::vector<std::complex<float>> m_toneValues;
};

std::vector<ToneRecord> scanTones(DetectionPass &pass, std::int64_t n, const DtmfSettings &settings,
                                  const StopRequest &stop)
{
    const std::int64_t chunk = settings.chunkSize;
    const std::int64_t step = settings.step;
    const double delay = static_cast<double>(settings.interdigitDelay) * kSampleRate;

    FrequencyGroup rows(settings);
    FrequencyGroup columns(settings);
    std::int64_t nextPoll = 0;
    // Both groups are always classified, so their trackers advance together.
    const auto classify = [&](std::int64_t t) {
        if (stop && t >= nextPoll) {
            if (stop())
                throw AnalysisStopped();
            nextPoll = t + kStopPollSamples;
        }
        const auto [rowBand, columnBand] = pass.measureBlock(t);
        return std::pair{rows.classify(rowBand), columns.classify(columnBand)};
    };

    std::vector<ToneRecord> records;
    for (std::int64_t t = 0; t + chunk < n; t += step) {
        const auto [row, column] = classify(t);
        if (row < 0 || column < 0)
            continue;
        // Follow the tone while the same pair stays active; only blocks that
        // lie wholly inside the samples are looked at.
        std::int64_t a = t;
        while (a + step <= n - chunk) {
            a += step;
            if (classify(a) != std::pair{row, column})
                break;
        }
        records.push_back(pass.measureTone(row, column, t, a));
        if (records.size() >= 2 && static_cast<double>(a - records[records.size() - 2].end) > delay)
            break;
        t = a;
    }
    return records;
}

std::string chooseDigits(const std::vector<ToneRecord> &records, const DtmfSettings &settings)
{
    double energySum = 0.0;
    double totalSum = 0.0;
    for (const auto &r : records) {
        energySum += r.energy;
        totalSum += r.bandTotal;
    }
    const double count = static_cast<double>(records.size());
    const double averageEnergy = energySum / count;
    const double averageTotal = totalSum / count;
    const double delay = static_cast<double>(settings.interdigitDelay) * kSampleRate;

    std::string digits;
    const ToneRecord *lastAccepted = nullptr;
    bool stopped = false;
    for (const auto &r : records) {
        const bool candidate = r.energy > settings.digitRelativeThreshold * averageEnergy
                               && r.bandTotal > 0.5 * averageTotal && r.energy > 0.3f * r.bandTotal
                               && r.bandTotal > kMinimumBandTotal;
        if (!candidate)
            continue;
        const std::int64_t gap = lastAccepted ? r.end - lastAccepted->end : 0;
        if (static_cast<double>(gap) > delay)
            stopped = true;
        else if (!stopped) {
            digits += kDigitMap[static_cast<std::size_t>(r.row * 4 + r.column)];
            lastAccepted = &r;
        }
    }
    return digits;
}

bool acceptable(const std::string &digits)
{
    if (digits.size() < 3)
        return false;
    // Short strings with letters or signaling keys are keypad noise, not dialling.
    return digits.size() > 5 || digits.find_first_of("ABCD*#") == std::string::npos;
}

} // namespace

DtmfDetector::DtmfDetector(const DtmfSettings &settings)
    : m_settings(settings)
    , m_tables(std::make_unique<const DtmfDetectorTables>(settings))
{
}

DtmfDetector::~DtmfDetector() = default;

std::optional<std::string> DtmfDetector::detect(const float *samples, std::int64_t n, const StopRequest &stop) const
{
    const DtmfSettings &s = m_settings;
    if (s.chunkSize <= 0 || s.step <= 0 || s.minToneLength <= 0 || s.chunkSize >= n)
        return std::nullopt;
    DetectionPass pass(s, *m_tables, samples, n);
    const auto records = scanTones(pass, n, s, stop);
    if (records.empty())
        return std::nullopt;
    std::string digits = chooseDigits(records, s);
    if (!acceptable(digits))
        return std::nullopt;
    return digits;
}

std::shared_ptr<const DtmfDetector> DtmfDetector::prepared(const DtmfSettings &settings)
{
    // A run analyses many recordings with one configuration; a few entries
    // cover tests and benchmarks that switch between settings.
    constexpr std::size_t kKept = 4;
    static std::mutex lock;
    static std::list<std::shared_ptr<const DtmfDetector>> kept;
    {
        std::lock_guard guard(lock);
        const auto found = std::find_if(kept.begin(), kept.end(), [&](const auto &d) { return d->settings() == settings; });
        if (found != kept.end()) {
            kept.splice(kept.begin(), kept, found);
            return kept.front();
        }
    }
    // Built outside the lock: other threads' lookups need not wait for it.
    auto detector = std::make_shared<const DtmfDetector>(settings);
    std::lock_guard guard(lock);
    kept.push_front(detector);
    if (kept.size() > kKept)
        kept.pop_back();
    return detector;
}

std::optional<std::string> detectDtmf(const float *samples, std::int64_t n, const DtmfSettings &settings,
                                      const StopRequest &stop)
{
    return DtmfDetector::prepared(settings)->detect(samples, n, stop);
}
