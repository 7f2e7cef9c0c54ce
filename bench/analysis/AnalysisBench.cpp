// Call analysis of 12.5-second recording openings on one core, as multiples
// of real time, against spandsp's dtmf_rx plus adsi_rx on the same audio in
// the same run. Prints both rates and their ratio. --files=LIST takes the
// openings from the recordings named in LIST (one path a line) instead of
// generating them, so cli-vs-spandsp.sh can time spandsp on the very openings
// that tessmar-cli analyses.
//
// Then the cost of the DTMF settings: the same 12.5 s recording of noise at
// the default settings, at the smallest step, at chunk 9999 and at the worst
// the preferences allow, against the default (goals: chunk 9999 at most 2x,
// the worst at most 10x); and at step 1, which they no longer allow.

#include "CallAnalysis.h"
#include "DemoPlan.h"
#include "g711.h"
#include "xavRecording.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <spandsp.h>
}

#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <iostream>
#include <map>
#include <vector>

namespace {

constexpr double kSampleRate = 8000.0;

// µ-law openings of demo recordings: incoming calls with caller-ID bursts,
// outgoing ones with digits, and calls with speech only.
std::vector<std::vector<std::uint8_t>> gOpenings;
std::int64_t gSamples = 0;

void makeOpenings(int count)
{
    demo::DemoOptions options;
    options.calls = count;
    options.seed = 7;
    options.speechSeconds = 12.0; // every opening is a full 12.5 s
    for (const auto &r : demo::planDemo(options)) {
        const auto samples = demo::demoAudio(r);
        std::vector<std::uint8_t> codes(std::min<std::size_t>(samples.size(), kAnalysedOpeningBytes));
        dsp::compressUlaw(std::span(samples).first(codes.size()), codes);
        gSamples += std::int64_t(codes.size());
        gOpenings.push_back(std::move(codes));
    }
}

void readOpenings(const std::string &list)
{
    std::ifstream paths(list);
    for (std::string path; std::getline(paths, path);) {
        if (path.empty())
            continue;
        xavRecording file(path);
        std::vector<std::uint8_t> codes(static_cast<std::size_t>(kAnalysedOpeningBytes));
        const std::int64_t count = file.audio.read(0, codes.data(), kAnalysedOpeningBytes);
        codes.resize(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)));
        gSamples += std::int64_t(codes.size());
        gOpenings.push_back(std::move(codes));
    }
}

void reportRealTime(benchmark::State &state)
{
    state.counters["x_realtime"]
        = benchmark::Counter(double(state.iterations()) * double(gSamples) / kSampleRate, benchmark::Counter::kIsRate);
}

void TessmarAnalysis(benchmark::State &state)
{
    const AnalysisConfiguration configuration;
    for (auto _ : state) {
        for (const auto &codes : gOpenings) {
            const auto found = analyseSamples(configuration, codes.data(), std::int64_t(codes.size()));
            benchmark::DoNotOptimize(found);
        }
    }
    reportRealTime(state);
}

void SpandspReceivers(benchmark::State &state)
{
    std::vector<std::int16_t> linear(kAnalysedOpeningBytes);
    int messages = 0;
    auto onMessage = [](void *user, const std::uint8_t *, int) { ++*static_cast<int *>(user); };
    for (auto _ : state) {
        for (const auto &codes : gOpenings) {
            // The same work on the input as Tessmar's: expand the codes.
            for (std::size_t i = 0; i < codes.size(); ++i)
                linear[i] = ulaw_to_linear(codes[i]);
            const int n = int(codes.size());
            dtmf_rx_state_t *dtmf = dtmf_rx_init(nullptr, nullptr, nullptr);
            dtmf_rx(dtmf, linear.data(), n);
            char digits[128];
            benchmark::DoNotOptimize(dtmf_rx_get(dtmf, digits, sizeof digits));
            dtmf_rx_free(dtmf);
            adsi_rx_state_t *adsi = adsi_rx_init(nullptr, ADSI_STANDARD_CLASS, onMessage, &messages);
            adsi_rx(adsi, linear.data(), n);
            adsi_rx_free(adsi);
        }
    }
    benchmark::DoNotOptimize(messages);
    reportRealTime(state);
}

// One 12.5 s opening of noise at -20 dBm0, as from a line with no dialling.
const std::vector<std::uint8_t> &noiseOpening()
{
    static const std::vector<std::uint8_t> codes = [] {
        std::mt19937 rng(12);
        std::normal_distribution<float> noise(0.0f, 2300.0f);
        std::vector<std::int16_t> samples(static_cast<std::size_t>(kAnalysedOpeningBytes));
        for (auto &s : samples)
            s = std::int16_t(std::clamp(noise(rng), -32000.0f, 32000.0f));
        std::vector<std::uint8_t> out(samples.size());
        dsp::compressUlaw(samples, out);
        return out;
    }();
    return codes;
}

struct DtmfCase {
    const char *name;
    int chunk;
    int step;
    int minToneLength;
};
constexpr DtmfCase kDtmfCases[] = {
    {"default", 200, 200, 200},
    {"step 4, the smallest allowed", 200, 4, 200},
    {"chunk 9999", 9999, 200, 200},
    {"chunk 9999, step 4, tone 9999: the worst allowed", 9999, 4, 9999},
    {"step 1 (refused by the INI reader and the dialog)", 200, 1, 200},
};

void AnalysisSettings(benchmark::State &state)
{
    const DtmfCase &c = kDtmfCases[state.range(0)];
    AnalysisConfiguration configuration;
    configuration.dtmf.chunkSize = c.chunk;
    configuration.dtmf.step = c.step;
    configuration.dtmf.minToneLength = c.minToneLength;
    const auto &codes = noiseOpening();
    for (auto _ : state) {
        const auto found = analyseSamples(configuration, codes.data(), std::int64_t(codes.size()));
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel(c.name);
}

// CPU time of this thread: the figure is per core.
BENCHMARK(TessmarAnalysis)->Unit(benchmark::kMillisecond);
BENCHMARK(SpandspReceivers)->Unit(benchmark::kMillisecond);
BENCHMARK(AnalysisSettings)->DenseRange(0, std::size(kDtmfCases) - 1)->Unit(benchmark::kMillisecond);

class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const auto &run : runs) {
            const bool iteration = run.run_type == Run::RT_Iteration;
            const bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
            const auto rate = run.counters.find("x_realtime");
            if (run.error_occurred || !(iteration || mean) || rate == run.counters.end())
                continue;
            m_rates[run.run_name.function_name] = rate->second.value;
        }
        for (const auto &run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration
                && run.run_name.function_name == "AnalysisSettings")
                m_settingTimes.emplace_back(run.report_label, run.GetAdjustedCPUTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double rate(const std::string &name) const
    {
        const auto found = m_rates.find(name);
        return found == m_rates.end() ? 0.0 : found->second;
    }

    /// CPU time per analysis of the noise opening, by settings, in run order.
    const std::vector<std::pair<std::string, double>> &settingTimes() const { return m_settingTimes; }

private:
    std::map<std::string, double> m_rates;
    std::vector<std::pair<std::string, double>> m_settingTimes;
};

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> args;
    int openings = 40;
    std::string files;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--openings=", 11) == 0)
            openings = std::max(1, std::atoi(argv[i] + 11));
        else if (std::strncmp(argv[i], "--files=", 8) == 0)
            files = argv[i] + 8;
        else
            args.push_back(argv[i]);
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    if (files.empty())
        makeOpenings(openings);
    else
        readOpenings(files);

    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double tessmar = reporter.rate("TessmarAnalysis");
    const double spandsp = reporter.rate("SpandspReceivers");
    std::cout << "\nopenings: " << gOpenings.size() << " (" << double(gSamples) / kSampleRate << " s of audio)\n"
              << "Tessmar analysis:           " << std::lround(tessmar) << " x real time per core (goal: 1000)\n"
              << "spandsp dtmf_rx + adsi_rx:  " << std::lround(spandsp) << " x real time per core\n";
    if (tessmar > 0 && spandsp > 0)
        std::cout << "Tessmar / spandsp:          " << tessmar / spandsp << " (goal: above 1)\n";
    const auto &times = reporter.settingTimes();
    if (!times.empty() && times.front().second > 0) {
        std::cout << "\n12.5 s of noise, by DTMF settings (goal: chunk 9999 at most 2x, every setting at most 10x):\n";
        for (const auto &[name, time] : times)
            std::cout << "  " << name << ": " << time << " ms, " << time / times.front().second << " x default\n";
    }
    benchmark::Shutdown();
    return 0;
}
