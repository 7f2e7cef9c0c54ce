/*
 * Times the command-line tool against sox, and its own append of many files, by spawning each
 * program three times and measuring wall time. A temporary folder made on first use holds the
 * generated hour-long input, the demo recordings and all outputs, and it is deleted with the
 * program's statics at exit. Throughput is reported as input bytes per iteration, and the append
 * benchmark also reports the file count and output size.
 */
#include "xavRecording.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

// Usage: aggregation_bench [benchmark options]
//
// (a) WavHour/tessmar-cli: `tessmar-cli copy --wav` of a one-hour recording;
//     baseline WavHour/sox: `sox in.au out.wav` on the same file.
// (b) Append100: `tessmar-cli append --timestamps all --end-of-recording all`
//     of the 100 recordings of a demo folder; reports the output's size.

extern char **environ;

namespace {

namespace fs = std::filesystem;

struct workFolder {
    fs::path path;
    workFolder()
    {
        // mkdtemp replaces the trailing XXXXXX in place, so pattern must be writable, and
        // afterwards it holds the created folder's name.
        std::string pattern = (fs::temp_directory_path() / "aggregation-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        path = pattern;
    }
    ~workFolder() { fs::remove_all(path); }
};

/// Runs a program without a shell, its output thrown away; throws unless it exits 0.
void spawnAndWait(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output goes to /dev/null; standard error still reaches the console.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn, unlike posix_spawnp, does not search PATH, so args[0] must be a path to the
    // program.
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // A spawn failure short-circuits before waitpid. A child killed by a signal, or one that exits
    // non-zero, also throws.
    if (failed != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(args[0] + " failed");
}

const workFolder &work()
{
    // Built on the first call and destroyed at exit, which removes the folder and everything in
    // it.
    static const workFolder folder;
    return folder;
}

/// An hour at 8000 bytes a second, varied like speech and pauses.
const fs::path &hourRecording()
{
    static const fs::path path = [] {
        const fs::path p = work().path / "hour" / "call.au";
        fs::create_directories(p.parent_path());
        xavRecording recording(p.string());
        std::vector<std::uint8_t> block(1 << 20);
        std::uint32_t seed = 12345;
        // 3600 * 8000 = 28,800,000 bytes: 27 whole 1 MiB blocks, then 488,448 bytes in the last
        // write.
        for (std::int64_t written = 0; written < 3600 * 8000;) {
            for (auto &b : block) {
                // A linear congruential step from a fixed seed, so every run writes the same
                // bytes; its top byte becomes the sample.
                seed = seed * 1664525u + 1013904223u;
                b = std::uint8_t(seed >> 24);
            }
            const auto n = std::min<std::int64_t>(std::int64_t(block.size()), 3600 * 8000 - written);
            recording.audio.write(written, block.data(), n);
            written += n;
        }
        recording.file.flush();
        return p;
    }();
    return path;
}

void WavHour_tessmarCli(benchmark::State &state)
{
    const fs::path out = work().path / "cli-wav";
    fs::create_directories(out);
    for (auto _ : state) {
        spawnAndWait({TESSMAR_CLI, "copy", "--overwrite", "--wav", "--to", out.string(), hourRecording().string()});
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 3600 * 8000);
}

void WavHour_sox(benchmark::State &state)
{
    const fs::path out = work().path / "sox.wav";
    for (auto _ : state)
        spawnAndWait({TESSMAR_SOX, hourRecording().string(), out.string()});
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 3600 * 8000);
}

void Append100_withTimestamps(benchmark::State &state)
{
    const fs::path demo = work().path / "demo";
    if (!fs::exists(demo))
        spawnAndWait({TESSMAR_CLI, "demo", "--calls", "100", "--lines", "4", "--days", "5", demo.string()});
    std::vector<std::string> args = {TESSMAR_CLI, "append", "--overwrite", "--timestamps", "all",
        "--end-of-recording", "all", "--out", (work().path / "all.au").string()};
    for (const auto &entry : fs::recursive_directory_iterator(demo))
        if (entry.path().extension() == ".au")
            args.push_back(entry.path().string());
    for (auto _ : state)
        spawnAndWait(args);
    // Nine fixed arguments come before the file paths, so the remainder counts the recordings
    // passed.
    state.counters["recordings"] = double(args.size() - 9);
    state.counters["output_MB"] = double(fs::file_size(work().path / "all.au")) / 1e6;
}

} // namespace

// Real time is used because the work runs in child processes, whose CPU time this process does not
// measure.
BENCHMARK(WavHour_sox)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(WavHour_tessmarCli)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(Append100_withTimestamps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
