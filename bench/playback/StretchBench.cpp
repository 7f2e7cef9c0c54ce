// The cost of playing at 1.5x with the pitch kept: ten minutes of µ-law
// audio read through the playback decoder, (a) as at normal speed, the
// baseline, and (b) through the time-stretch stage at 1.5x. Prints the
// stretch's own cost per second of audio as a share of one core (goal: < 5 %).
#include "AuConverterIODevice.h"
#include "TimeStretchDevice.h"
#include "XavFixture.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <set>

namespace {

constexpr std::size_t kSeconds = 600;
QString gPath;

qint64 drain(QIODevice &device)
{
    char buffer[AuConverterIODevice::kPlaybackBlock];
    qint64 total = 0;
    for (qint64 n; (n = device.read(buffer, sizeof buffer)) > 0;)
        total += n;
    return total;
}

void play(benchmark::State &state, double speed)
{
    for (auto _ : state) {
        AuConverterIODevice decoder(gPath, nullptr, true);
        decoder.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        TimeStretchDevice stretch(&decoder);
        stretch.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        stretch.setSpeed(speed);
        benchmark::DoNotOptimize(drain(stretch));
    }
}

void NormalSpeed(benchmark::State &state)
{
    play(state, 1.0);
}

void Stretch150(benchmark::State &state)
{
    play(state, 1.5);
}

BENCHMARK(NormalSpeed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Stretch150)->Unit(benchmark::kMillisecond)->UseRealTime();

class TimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // CPU time: the machine may be shared, and the cost is what counts.
        // The median where repetitions give one, else the last run.
        for (const auto &run : runs) {
            if (run.error_occurred)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && !m_median.count(run.run_name.function_name)))
                m_ms[run.run_name.function_name] = run.GetAdjustedCPUTime();
            if (median)
                m_median.insert(run.run_name.function_name);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double ms(const std::string &name) const
    {
        const auto found = m_ms.find(name);
        return found == m_ms.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, double> m_ms;
    std::set<std::string> m_median;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    const auto file = std::filesystem::temp_directory_path()
        / ("tessmar-stretch-bench-" + std::to_string(::getpid()) + ".au");
    testsupport::XavFixture().audio(testsupport::audioPattern(kSeconds * 8000, 5)).writeTo(file);
    gPath = QString::fromStdString(file.string());

    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double stretchMs = reporter.ms("Stretch150") - reporter.ms("NormalSpeed");
    std::cout << "\nstretch at 1.5x: " << stretchMs / kSeconds
              << " ms of CPU per second of audio = " << stretchMs / kSeconds / 10.0
              << " % of one core (goal < 5 %)\n";
    std::filesystem::remove(file);
    return 0;
}
