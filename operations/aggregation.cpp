/*
 * Runs an aggregation: the entries' audio goes in order through an auAggregator into a recording
 * file or a stream, with optional spoken timestamps, an announcement, end-of-recording markers,
 * real-time silence and equalized volume. The run class holds the parameters by reference for one
 * perform() call. When equalizing, it measures all peaks first, so every gain is known before any
 * audio is appended. A stop request, checked between steps and inside the aggregator, ends the run
 * with aggregationInterrupted.
 */
#include "aggregation.h"

#include "g711.h"
#include "xavRecording.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>

namespace {

constexpr std::size_t kMeasureBlockSize = 65536;

// An unset callback is skipped, so every progress callback is optional.
void call(const std::function<void(const std::string &)> &callback, const std::string &text)
{
    if (callback)
        callback(text);
}

class run {
public:
    explicit run(const aggregationParameters &p)
        : m_p(p)
    {
    }

    void perform()
    {
        const std::string summary = aggregationSummary(m_p);
        // Only the recording-file route receives the summary and the header source.
        auto aggregator = m_p.writeRecordingFile
            ? auAggregator::toRecordingFile(m_p.outputPath, m_p.stockAudioFolder, m_p.headerSourcePath, summary)
            : auAggregator::toStream(m_p.streamSink, m_p.stockAudioFolder);
        aggregator->setInterruptionPoint([this] { interruptionPoint(); });
        if (m_p.equalizeVolume)
            measureGains();
        interruptionPoint();

        const std::size_t count = m_p.entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            interruptionPoint();
            // A single entry is both first and last, so it gets both the first-only and the
            // last-only parts.
            appendEntry(*aggregator, i, i == 0, i + 1 == count);
        }
        aggregator->finish();
        call(m_p.onMessage, summary);
        // Reached only on success; an exception leaves without calling onFinished.
        if (m_p.onFinished)
            m_p.onFinished(true);
    }

private:
    void interruptionPoint() const
    {
        if (m_p.interruption.stop_requested())
            throw aggregationInterrupted {};
    }

    void measureGains()
    {
        std::vector<int> peaks;
        for (const aggregationEntry &entry : m_p.entries) {
            interruptionPoint();
            call(m_p.onAnalyzing, entry.path);
            std::error_code ec;
            if (!std::filesystem::exists(entry.path, ec) || ec)
                throw aggregationFileMissing(entry.path);
            peaks.push_back(measurePeak(entry.path, [this] { interruptionPoint(); }));
        }
        // The gains lift quieter recordings to the loudest peak: peaks of 1000 and 4000 give gains
        // of 4 and 1.
        const int loudest = peaks.empty() ? 0 : *std::max_element(peaks.begin(), peaks.end());
        // A silent recording has nothing to scale: it keeps the gain of 1.
        for (const int peak : peaks)
            m_gains.push_back(peak > 0 ? float(loudest) / float(peak) : 1.0f);
    }

    void appendEntry(auAggregator &aggregator, std::size_t index, bool first, bool last)
    {
        const aggregationEntry &entry = m_p.entries[index];
        // m_gains lines up with the entries and is filled only when equalizing, which is also the
        // only time it is read.
        const float gain = m_p.equalizeVolume ? m_gains[index] : 1.0f;
        if (first && !m_p.organizationFile.empty()) {
            call(m_p.onAppending, m_p.organizationFile);
            aggregator.appendAnnouncement(m_p.organizationFile);
        }
        if (m_p.timestampCalls == 2 || (m_p.timestampCalls == 1 && first)) {
            const CVEKDateTime &t = entry.startTime;
            aggregator.sayYear(t.year());
            aggregator.sayMonth(t.month());
            // After the year and the month, the day, hour, minute and second are each spoken as
            // plain numbers.
            for (const int n : {t.day(), t.hour(), t.minute(), t.second()})
                aggregator.sayNumber(n);
        }
        call(m_p.onAppending, entry.path);
        aggregator.appendFile(entry.path, true, gain);
        if (m_p.stretchToRealtime)
            aggregator.appendSilence(entry.stretchSeconds);
        if (m_p.endOfRecordingCalls == 2 || (m_p.endOfRecordingCalls == 1 && last))
            aggregator.appendEndOfRecording();
    }

    const aggregationParameters &m_p;
    std::vector<float> m_gains;
};

} // namespace

void runAggregation(const aggregationParameters &parameters)
{
    run(parameters).perform();
}

std::string formatStartTime(const CVEKDateTime &time)
{
    std::tm tm {};
    tm.tm_year = time.year() - 1900;
    tm.tm_mon = time.month() - 1;
    tm.tm_mday = time.day();
    tm.tm_hour = time.hour();
    tm.tm_min = time.minute();
    tm.tm_sec = time.second();
    tm.tm_isdst = 0;
    char buffer[80] {};
    // strftime returns 0 when the text does not fit, which would give an empty string; this fixed
    // format fits within 80 bytes.
    const std::size_t n = std::strftime(buffer, sizeof buffer, "%Y/%m/%d %H:%M:%S", &tm);
    return std::string(buffer, n);
}

std::string aggregationSummary(const aggregationParameters &parameters)
{
    std::string text;
    double stretched = 0.0;
    for (const aggregationEntry &entry : parameters.entries) {
        text += formatStartTime(entry.startTime) + "\r\n" + entry.notes + "\r\n";
        // Only positive stretches are added, so a negative value never shortens the reported
        // silence.
        if (entry.stretchSeconds > 0)
            stretched += entry.stretchSeconds;
    }
    if (parameters.stretchToRealtime) {
        // For example, 3725 seconds print as 01:02:05.
        const long seconds = std::lround(stretched);
        char line[80] {};
        std::snprintf(line, sizeof line, "Stretched to real time: %02ld:%02ld:%02ld of silence inserted\r\n",
            seconds / 3600, seconds / 60 % 60, seconds % 60);
        text += line;
    }
    return text;
}

double audioSeconds(const std::string &path)
{
    try {
        xavRecording recording(path);
        const std::uint32_t rate = recording.audio.sampleRate.get();
        const std::int64_t bytes = std::max<std::int64_t>(recording.audio.dataSize.get(), 0);
        // The seconds are bytes over rate, at one byte per sample: 16000 bytes at 8000 Hz give
        // 2.0, and a zero rate gives 0.
        return rate == 0 ? 0.0 : double(bytes) / double(rate);
    } catch (const std::exception &) {
        return 0.0; // a file that cannot be read fails the run when it is appended
    }
}

int measurePeak(const std::string &path, const std::function<void()> &interruptionPoint)
{
    xavRecording recording(path);
    std::vector<std::uint8_t> block(kMeasureBlockSize);
    int peak = 0;
    for (std::int64_t offset = 0;;) {
        if (interruptionPoint)
            interruptionPoint();
        const std::int64_t got = recording.audio.read(offset, block.data(), std::int64_t(block.size()));
        if (got <= 0)
            break;
        for (std::int64_t i = 0; i < got; ++i)
            peak = std::max(peak, std::abs(int(dsp::ulawToLinear(block[std::size_t(i)]))));
        offset += got;
    }
    return peak;
}
