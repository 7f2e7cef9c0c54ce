#include "DtmfDetector.h"

#include "BandEnergyMeter.h"
#include "vectorOps.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kDigitMap = "123A456B789C*0#D";
constexpr double kSampleRate = 8000.0;
// Below this band total (µ-law expansion scale) a tone is too faint to trust.
constexpr float kMinimumBandTotal = 1e10f;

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

/// The four row or the four column frequencies, metered over one block.
class FrequencyGroup {
public:
    FrequencyGroup(const std::array<float, 4> &frequencies, const DtmfSettings &settings)
        : m_frequencies(frequencies)
        , m_meter(frequencies, settings.chunkSize)
        , m_trackers{{{settings.step, settings.minToneLength, settings.threshold},
                      {settings.step, settings.minToneLength, settings.threshold},
                      {settings.step, settings.minToneLength, settings.threshold},
                      {settings.step, settings.minToneLength, settings.threshold}}}
    {
    }

    /// Classifies a block given its autocorrelation; the first active frequency, or -1.
    int classify(std::span<const float> lags)
    {
        m_meter.measureLags(lags);
        const float total = m_meter.total();
        int best = 0;
        float bestShare = -1.0f;
        for (int i = 0; i < 4; ++i) {
            const float share = total > 0.0f ? m_meter.energy(m_frequencies[i]) / total : 0.0f;
            if (share > bestShare) {
                bestShare = share;
                best = i;
            }
        }
        for (int i = 0; i < 4; ++i)
            m_trackers[i].update(i == best ? bestShare : 0.0f);
        for (int i = 0; i < 4; ++i) {
            if (m_trackers[i].active())
                return i;
        }
        return -1;
    }

private:
    std::array<float, 4> m_frequencies;
    BandEnergyMeter m_meter;
    std::array<ToneTracker, 4> m_trackers;
};

struct ToneRecord {
    int row;
    int column;
    std::int64_t end;
    float energy;
    float bandTotal;
};

/// Meters a tone's middle over the minimum tone length: the band total over
/// all eight frequencies and the energies of its row and column frequency.
class ToneMeasurement {
public:
    explicit ToneMeasurement(const DtmfSettings &settings)
        : m_settings(settings)
        , m_all(allFrequencies(settings), settings.minToneLength)
        , m_rows(settings.rowFrequencies, settings.minToneLength)
        , m_columns(settings.columnFrequencies, settings.minToneLength)
    {
    }

    ToneRecord measure(const float *samples, std::int64_t n, int row, int column, std::int64_t start, std::int64_t end)
    {
        ToneRecord record{row, column, end, 0.0f, 0.0f};
        const std::int64_t length = m_settings.minToneLength;
        if (length > n)
            return record; // nothing to meter: the record can never be accepted
        // The window is kept inside the samples whatever the settings.
        const std::int64_t middle = (end + start) / 2;
        const std::int64_t first = std::clamp<std::int64_t>(middle - length / 2, 0, n - length);
        m_all.measure(samples + first);
        const std::span<const float> lags = m_all.lags();
        m_rows.measureLags(lags);
        m_columns.measureLags(lags);
        record.bandTotal = m_all.total();
        record.energy = m_rows.energy(m_settings.rowFrequencies[static_cast<std::size_t>(row)])
                        + m_columns.energy(m_settings.columnFrequencies[static_cast<std::size_t>(column)]);
        return record;
    }

private:
    static std::array<float, 8> allFrequencies(const DtmfSettings &s)
    {
        std::array<float, 8> all{};
        std::copy(s.rowFrequencies.begin(), s.rowFrequencies.end(), all.begin());
        std::copy(s.columnFrequencies.begin(), s.columnFrequencies.end(), all.begin() + 4);
        return all;
    }

    const DtmfSettings &m_settings;
    BandEnergyMeter m_all;
    BandEnergyMeter m_rows;
    BandEnergyMeter m_columns;
};

std::vector<ToneRecord> scanTones(const float *samples, std::int64_t n, const DtmfSettings &settings)
{
    const std::int64_t chunk = settings.chunkSize;
    const std::int64_t step = settings.step;
    const double delay = static_cast<double>(settings.interdigitDelay) * kSampleRate;

    FrequencyGroup rows(settings.rowFrequencies, settings);
    FrequencyGroup columns(settings.columnFrequencies, settings);
    ToneMeasurement measurement(settings);
    std::vector<float> lags(static_cast<std::size_t>(chunk));
    // Both groups are always classified, so their trackers advance together;
    // they meter the same block, so they share its autocorrelation.
    const auto classify = [&](std::int64_t t) {
        dsp::autocorrelation(std::span(samples + t, static_cast<std::size_t>(chunk)), lags);
        const int row = rows.classify(lags);
        const int column = columns.classify(lags);
        return std::pair{row, column};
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
        records.push_back(measurement.measure(samples, n, row, column, t, a));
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

std::optional<std::string> detectDtmf(const float *samples, std::int64_t n, const DtmfSettings &settings)
{
    if (settings.chunkSize <= 0 || settings.step <= 0 || settings.minToneLength <= 0 || settings.chunkSize >= n)
        return std::nullopt;
    const auto records = scanTones(samples, n, settings);
    if (records.empty())
        return std::nullopt;
    std::string digits = chooseDigits(records, settings);
    if (!acceptable(digits))
        return std::nullopt;
    return digits;
}
