/*
 * Measures how fast recordings load through `xavRecording` against a plain read of the same bytes.
 * main takes `--files=N` out of the arguments, writes the generated recordings into a temporary
 * folder, and runs the benchmarks with `RateReporter` keeping each one's files-per-second rate. It
 * then prints both rates and their ratio and removes the folder. The small-entries pair builds one
 * file per area size on first use, in the same folder, and fits time against size to check that
 * loading grows linearly with the number of extended entries. `gPaths` must be filled before
 * RawHeaderRead and RecordingObjectLoad run.
 */
#include "XavFixture.h"
#include "xavRecording.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

// Usage: xavrecording_bench [--files=N] [benchmark options]
//
// Writes a folder of N recordings (default 3000) as a logger leaves them after
// analysis, then loads every header with its extended entries through
// `xavRecording` and, as the baseline, reads the same bytes with plain system
// calls. Prints both rates and their ratio.

namespace {

// Replaced by `--files=N` in main, clamped to at least 1, so a value atoi cannot parse (0) still
// gives one file.
int gFileCount = 3000;
// Filled by writeRecordings; both per-file benchmarks walk all of it, so their items per iteration
// equal its size.
std::vector<std::string> gPaths;
std::filesystem::path gFolder; ///< where the benchmarks' files go; removed at the end

std::filesystem::path makeFolder()
{
    // mkdtemp rewrites the trailing six X's in place, which is why a mutable string's data() is
    // passed and the altered string is returned.
    std::string pattern = (std::filesystem::temp_directory_path() / "xavrecording-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    return pattern;
}

void writeRecordings(const std::filesystem::path &folder)
{
    const std::vector<std::uint8_t> audio(8000, 0xFF);
    gPaths.clear();
    for (int i = 0; i < gFileCount; ++i) {
        char name[32];
        // Hours, minutes and seconds of i, then i itself: i = 3725 gives "010205-03725.au". The
        // hours wrap at 24, but the index keeps every name distinct.
        std::snprintf(name, sizeof name, "%02d%02d%02d-%05d.au", (i / 3600) % 24, (i / 60) % 60, i % 60, i);
        const auto path = folder / name;
        testsupport::XavFixture fixture;
        // Values vary with i: the channel cycles through 8 lines, the direction alternates, TIME
        // takes the first six characters of the name, and only every fifth file has a note.
        fixture.value("CHANNEL", "Line " + std::to_string(1 + i % 8))
            .value("TIME", std::string(name, 6))
            .value("DIR", i % 2 ? "In" : "Out")
            .value("NUMBER", "555" + std::to_string(1000000 + i))
            .value("DTMFDEC", "Yes")
            .value("CIDDEC", "Yes")
            .value("MODDATE", "20240116 101112")
            .value("NOTES", i % 5 ? "" : "<<<Important>>>12 Main St");
        // Each value ends in an explicit NUL appended after the text, and every third file gets a
        // fourth entry holding an escaped newline.
        fixture.addEntry("CID_NAME       :", "CALLER " + std::to_string(i) + '\0')
            .addEntry("INCOMING_CID   :", "555" + std::to_string(1000000 + i) + '\0')
            .addEntry("INCOMING_DTMF  :", std::string("12#") + '\0');
        if (i % 3 == 0)
            fixture.addEntry("NOTES          :",
                "Asked for a call back about order " + std::to_string(i) + "\\nPrefers mornings" + '\0');
        // 8000 bytes of 0xFF audio after the header and extended area.
        fixture.audio(audio);
        fixture.writeTo(path);
        gPaths.push_back(path.string());
    }
}

std::uint32_t be32(const unsigned char *p)
{
    // Big-endian word: bytes 00 00 04 00 give 1024.
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

std::uint32_t le32(const unsigned char *p)
{
    // Little-endian word: the same bytes 00 00 04 00 give 262144.
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

// Baseline: open, read the first 1024 bytes and the extended area, close.
void RawHeaderRead(benchmark::State &state)
{
    // One buffer for every file, capping any extended read at 64 KiB.
    std::vector<unsigned char> extended(65536);
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (const auto &path : gPaths) {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                state.SkipWithError("open failed");
                return;
            }
            unsigned char header[1024];
            const ssize_t got = ::pread(fd, header, sizeof header, 0);
            if (got == ssize_t(sizeof header)) {
                const std::uint32_t dataOffset = be32(header + 4);
                // The extended length is clipped to the room between header and audio, then to the
                // buffer: data offset 16384 and length 20000 give min(20000, 15360) = 15360. With
                // an offset of 1024 or less only the buffer cap applies.
                std::size_t e = le32(header + 760);
                if (dataOffset > 1024)
                    e = std::min<std::size_t>(e, dataOffset - 1024);
                e = std::min(e, extended.size());
                if (::pread(fd, extended.data(), e, 1024) > 0)
                    sum += extended[32];
                sum += header[312];
            }
            ::close(fd);
        }
        benchmark::DoNotOptimize(sum);
    }
    // Items are files, so items_per_second is the files-per-second rate RateReporter looks up.
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(gPaths.size()));
}

// What a file-mode scan asks of each recording.
void RecordingObjectLoad(benchmark::State &state)
{
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (const auto &path : gPaths) {
            xavRecording recording(path);
            // Every accessor's result feeds the sum, so whatever each get() costs is paid inside
            // the timed loop.
            sum += std::uint64_t(recording.internals.state());
            sum += std::uint64_t(recording.source.startTime.get().second());
            sum += recording.source.channel.get().size();
            sum += recording.decoding.number.get().size();
            // A direction without a value counts as `outgoing`.
            sum += recording.decoding.direction.get().value_or(outgoing);
            sum += std::uint64_t(recording.audio.dataSize.get());
            sum += recording.user.notes.get().size();
            sum += recording.decoding.cidName.get().size();
            sum += recording.decoding.incomingDTMF.get().size();
            sum += recording.internals.extendedEntries.keys().size();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(gPaths.size()));
}

// One recording whose extended area is `areaBytes` of the smallest entries a
// length word allows (32 bytes, no value), each under its own key.
std::filesystem::path smallEntriesFile(std::int64_t areaBytes)
{
    const auto path = gFolder / ("small-" + std::to_string(areaBytes) + ".au");
    // Keyed by size, so the raw and object benchmarks of one size share the file and a second call
    // does not rewrite it.
    if (std::filesystem::exists(path))
        return path;
    testsupport::XavFixture fixture;
    // Each entry takes its 28-byte length word plus the 4-byte word itself: a 16 KiB area holds
    // 512 entries.
    for (std::int64_t i = 0; i < areaBytes / 32; ++i) {
        testsupport::XavFixture::entry e;
        e.key = "KEY" + std::to_string(i);
        e.lengthWord = 28;
        fixture.addEntry(e);
    }
    // The audio starts 16384 bytes past the area's size: a 16384-byte area gives offset 32768,
    // clear of the 1024-byte header plus the area.
    fixture.dataOffset(std::uint32_t(areaBytes + 16384)).writeTo(path);
    return path;
}

// Baseline for the small entries: the area read raw, each entry's key touched.
void SmallEntriesRawRead(benchmark::State &state)
{
    const auto path = smallEntriesFile(state.range(0));
    std::vector<unsigned char> area(std::size_t(state.range(0)));
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        std::uint64_t sum = 0;
        // The entries are walked only after a complete read of the area.
        if (::pread(fd, area.data(), area.size(), 1024) == ssize_t(area.size())) {
            // Each step adds the length word plus 4, so p visits 0, 32, 64 and so on.
            for (std::size_t p = 0; p < area.size(); p += le32(area.data() + p) + 4)
                sum += area[p + 12];
        }
        ::close(fd);
        benchmark::DoNotOptimize(sum);
    }
    // Lets Complexity(oN) fit the time against the area size.
    state.SetComplexityN(state.range(0));
}

// The recording object over the same file: must stay linear in the area's size.
void SmallEntriesLoad(benchmark::State &state)
{
    const auto path = smallEntriesFile(state.range(0));
    for (auto _ : state) {
        xavRecording recording(path.string());
        benchmark::DoNotOptimize(recording.internals.extendedEntries.keys().size());
    }
    state.SetComplexityN(state.range(0));
}

// Areas of 16 KiB to 4 MiB, with the complexity fitted over them.
void areaSizes(benchmark::internal::Benchmark *b)
{
    // Multiplier 4 from 16 KiB to 4 MiB gives five sizes: 16 KiB, 64 KiB, 256 KiB, 1 MiB and 4
    // MiB.
    b->RangeMultiplier(4)
        ->Range(16 << 10, 4 << 20)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Complexity(benchmark::oN);
}

// Wall-clock rates: the work is mostly system calls, which CPU time of the
// process alone would understate.
BENCHMARK(RawHeaderRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RecordingObjectLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SmallEntriesRawRead)->Apply(areaSizes);
BENCHMARK(SmallEntriesLoad)->Apply(areaSizes);

// Keeps the files-per-second rate of each benchmark for the summary.
class RateReporter : public benchmark::ConsoleReporter {
public:
    // Rates are pooled by function name. Failed runs, aggregates other than the mean, and runs
    // without an items counter (both small-entries benchmarks) are skipped.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const auto &run : runs) {
            const bool iteration = run.run_type == Run::RT_Iteration;
            // With --benchmark_report_aggregates_only only the aggregates arrive.
            const bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
            if (run.error_occurred || !(iteration || mean))
                continue;
            const auto rate = run.counters.find("items_per_second");
            if (rate == run.counters.end())
                continue;
            auto &[sum, count] = m_rates[run.run_name.function_name];
            // A mean replaces whatever the repetitions summed: rates 100, 110 and 120 give 330
            // over 3, then the mean 110 leaves 110 over 1.
            if (mean) {
                sum = 0;
                count = 0;
            }
            sum += rate->second.value;
            ++count;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double rate(const std::string &name) const
    {
        const auto found = m_rates.find(name);
        // Zero for a name never seen or never counted; main then skips the ratio.
        return found == m_rates.end() || found->second.second == 0
            ? 0.0
            : found->second.first / found->second.second;
    }

private:
    // Function name to the sum of its rates and how many were added.
    std::map<std::string, std::pair<double, int>> m_rates;
};

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        // Every other argument, argv[0] included, goes on to the benchmark library.
        if (std::strncmp(argv[i], "--files=", 8) == 0)
            gFileCount = std::max(1, std::atoi(argv[i] + 8));
        else
            args.push_back(argv[i]);
    }
    int count = int(args.size());
    // Initialize takes out the flags it knows and lowers count; whatever is left is unrecognized
    // and ends the program before any file is written.
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;

    gFolder = makeFolder();
    const auto &folder = gFolder;
    int status = 0;
    // An exception while writing or benchmarking sets status 1 but still reaches the removal of
    // the folder.
    try {
        writeRecordings(folder);
        RateReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double raw = reporter.rate("RawHeaderRead");
        const double object = reporter.rate("RecordingObjectLoad");
        std::cout << "\nfiles: " << gPaths.size() << '\n'
                  << "raw baseline:     " << std::lround(raw) << " files/s\n"
                  << "recording object: " << std::lround(object) << " files/s\n";
        // A benchmark left out by a filter has rate 0, so no ratio is printed.
        if (raw > 0 && object > 0)
            std::cout << "object / raw:     " << object / raw << " (goal: at least 0.5)\n";
    } catch (const std::exception &e) {
        std::cerr << "xavrecording_bench: " << e.what() << '\n';
        status = 1;
    }
    // The error_code overload keeps a failed removal from throwing during cleanup.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    benchmark::Shutdown();
    return status;
}
