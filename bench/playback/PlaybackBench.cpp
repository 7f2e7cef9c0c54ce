// One hour of µ-law audio (28.8 MB) as a recording file:
//  (a) PlainTableDecode, the baseline: the G.711 table over the bytes in memory;
//      FilteredPlaybackDecode: the playback device with one band enabled.
//  (b) PlainDeviceDecode, the baseline: the waveform's plain-mode device read
//      to its end; WaveformRender: both passes at 1920 x 64 pixels, and the
//      time until its first strip is ready; WaveformRender/1 also fills the
//      summary for zoomed views.
//  (c) ZoomedWaveformRender/N: redrawing a view of 1/N of the hour at
//      1280 x 64 pixels (both passes), a different stretch each time, through
//      one provider kept across views as the waveform widget keeps it;
//      SummarizedZoomedWaveformRender/N: the same once the whole-recording
//      rendering has summarized the hour, as it has after its first pass.
// Prints the ratios against the baselines.
#include "AuConverterIODevice.h"
#include "AuWaveWidgetDataProvider.h"
#include "TestPostprocessor.h"
#include "FilterBands.h"
#include "WaveSummary.h"
#include "WaveformRenderer.h"
#include "XavFixture.h"
#include "g711.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>

namespace {

constexpr std::size_t kHour = 3600 * 8000;
std::vector<std::uint8_t> gAudio;
QString gPath;
double gFirstStripMs = -1;

void PlainTableDecode(benchmark::State &state)
{
    std::vector<std::int16_t> pcm(gAudio.size());
    for (auto _ : state) {
        dsp::expandUlaw(gAudio, pcm);
        benchmark::DoNotOptimize(pcm.data());
    }
}

qint64 drain(AuConverterIODevice &device, qint64 block)
{
    std::vector<char> buffer(static_cast<std::size_t>(block));
    qint64 total = 0;
    for (qint64 n; (n = device.read(buffer.data(), block)) > 0;)
        total += n;
    return total;
}

void FilteredPlaybackDecode(benchmark::State &state)
{
    for (auto _ : state) {
        AuConverterIODevice device(gPath, nullptr, true, std::make_shared<TestPostprocessor>([] {
            return FilterBands { FilterBand { true, 1900, 2200 } };
        }));
        device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        benchmark::DoNotOptimize(drain(device, AuConverterIODevice::kPlaybackBlock));
    }
}

void PlainDeviceDecode(benchmark::State &state)
{
    for (auto _ : state) {
        AuConverterIODevice device(gPath, nullptr, false);
        device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        benchmark::DoNotOptimize(drain(device, AuConverterIODevice::kPlainBlock));
    }
}

void WaveformRender(benchmark::State &state)
{
    const WaveformRenderer::Colors colors { 0xff008000u, 0xff00ff00u, 0xff000000u, 0xff808080u };
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        bool first = true;
        AuWaveWidgetDataProvider provider(std::make_shared<AuConverterIODevice>(gPath, nullptr, false));
        if (state.range(0) != 0) // as the waveform widget renders it, for its zoomed views
            provider.fillSummary(std::make_shared<WaveSummary>(provider.sampleCount()));
        WaveformRenderer renderer(provider, 1920, 64);
        renderer.render(
            colors,
            [&](quint64, const QImage &) {
                if (first)
                    gFirstStripMs = std::max(gFirstStripMs,
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
                first = false;
            },
            [] { return false; });
    }
}

void zoomedRender(benchmark::State &state, const std::shared_ptr<const WaveSummary> &summary)
{
    const WaveformRenderer::Colors colors { 0xff008000u, 0xff00ff00u, 0xff000000u, 0xff808080u };
    const double span = double(kHour) / double(state.range(0));
    AuWaveWidgetDataProvider provider(std::make_shared<AuConverterIODevice>(gPath, nullptr, false));
    provider.useSummary(summary);
    std::size_t view = 0;
    for (auto _ : state) {
        // Stretches a prime number of seconds apart: no view reuses the last one's window.
        const double first = std::fmod(double(++view) * 7919 * 8000, double(kHour) - span);
        WaveformRenderer renderer(provider, 1280, 64, first, span);
        renderer.render(colors, [](quint64, const QImage &part) { benchmark::DoNotOptimize(part.constBits()); },
            [] { return false; });
    }
}

void ZoomedWaveformRender(benchmark::State &state)
{
    zoomedRender(state, nullptr);
}

void SummarizedZoomedWaveformRender(benchmark::State &state)
{
    AuWaveWidgetDataProvider whole(std::make_shared<AuConverterIODevice>(gPath, nullptr, false));
    auto summary = std::make_shared<WaveSummary>(whole.sampleCount());
    whole.fillSummary(summary);
    WaveformRenderer(whole, 1920, 64).pass(0, 0, 0, 1, true, [](quint64, const QImage &) { }, [] { return false; });
    zoomedRender(state, summary);
}

BENCHMARK(PlainTableDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FilteredPlaybackDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainDeviceDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WaveformRender)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ZoomedWaveformRender)->Arg(2)->Arg(8)->Arg(60)->Arg(720)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SummarizedZoomedWaveformRender)->Arg(2)->Arg(8)->Arg(60)->Arg(720)->Unit(benchmark::kMillisecond)->UseRealTime();

class TimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const auto &run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                m_ms[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    double ms(const std::string &name) const
    {
        const auto found = m_ms.find(name);
        return found == m_ms.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, double> m_ms;
};

void ratio(const char *what, double value, double baseline)
{
    if (value > 0 && baseline > 0)
        std::cout << what << value / baseline << '\n';
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("tessmar-playback-bench-%1").arg(::getpid()));

    const auto file = std::filesystem::temp_directory_path() / ("tessmar-bench-" + std::to_string(::getpid()) + ".au");
    gAudio = testsupport::audioPattern(kHour, 5);
    testsupport::XavFixture().audio(gAudio).writeTo(file);
    gPath = QString::fromStdString(file.string());

    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::cout << '\n';
    ratio("(a) filtered playback decode / plain table decode: ", reporter.ms("FilteredPlaybackDecode"), reporter.ms("PlainTableDecode"));
    ratio("(b) waveform render / plain device decode (goal <= 2): ", reporter.ms("WaveformRender/0"), reporter.ms("PlainDeviceDecode"));
    std::cout << "(b) first strip ready after (goal <= 50 ms): " << gFirstStripMs << " ms\n";

    std::filesystem::remove(file);
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).removeRecursively();
    return 0;
}
