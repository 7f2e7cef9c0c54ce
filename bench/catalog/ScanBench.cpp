#include "DemoCatalog.h"
#include "DemoFolder.h"
#include "DemoPlan.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// Usage: catalog_bench [--recordings=N] [--catalog-recordings=N] [--work-dir=DIR] [benchmark options]
//
// (a) writes a demo logger tree of N recordings (default 20000) and scans it
//     with `tessmar-cli scan --mode file`; the baseline walks the same tree
//     and reads the first 1024 bytes of every file.
// (b) writes XML catalogs describing N recordings (default 100000) and scans
//     them with `tessmar-cli scan` (catalog mode); the baseline is
//     `xmllint --stream --noout` over the same catalogs.
// Prints each rate in recordings per second (items_per_second) and the ratio
// of the best times to its baseline.
// With --work-dir the trees are kept there and reused by later runs.

extern char **environ;

namespace {

namespace fs = std::filesystem;

int gRecordings = 20000;
int gCatalogRecordings = 100000;
fs::path gWorkDir;
fs::path gFileTree;
fs::path gCatalogTree;
std::vector<std::string> gCatalogFiles;
std::map<std::string, double> gBestSeconds;

fs::path makeWorkDir()
{
    std::string pattern = (fs::temp_directory_path() / "catalog-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    return pattern;
}

/// Runs a program without a shell, its output thrown away; throws unless it exits 0.
void runQuietly(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(error));
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(args[0] + " failed");
}

void prepareFileTree()
{
    demo::DemoOptions options;
    options.calls = gRecordings;
    options.lines = 16;
    options.days = 30;
    options.seed = 1;
    // The scan reads headers only; short audio keeps the tree small.
    options.speechSeconds = 0.2;
    gFileTree = gWorkDir / "files";
    if (!fs::exists(gFileTree))
        demo::generateDemoFolder(gFileTree, options);
}

void prepareCatalogTree()
{
    demo::DemoOptions options;
    options.calls = gCatalogRecordings;
    options.lines = 16;
    options.days = 60;
    options.seed = 2;
    gCatalogTree = gWorkDir / "catalogs";
    if (fs::exists(gCatalogTree)) {
        for (const auto &entry : fs::recursive_directory_iterator(gCatalogTree)) {
            if (entry.path().extension() == ".xml")
                gCatalogFiles.push_back(entry.path().string());
        }
        return;
    }
    const auto plan = demo::planDemo(options);
    std::map<fs::path, std::vector<demo::CatalogEntry>> catalogs;
    for (const auto &r : plan)
        catalogs[gCatalogTree / r.lineName / r.dateFolder].push_back({&r, 16384, 64000});
    for (const auto &[folder, entries] : catalogs) {
        fs::create_directories(folder);
        const auto file = folder / demo::kDemoCatalogName;
        demo::writeCatalog(QString::fromStdString(file.string()), entries);
        gCatalogFiles.push_back(file.string());
    }
}

void record(benchmark::State &state, const std::string &name, double seconds)
{
    auto &best = gBestSeconds[name];
    best = best == 0.0 ? seconds : std::min(best, seconds);
    state.SetIterationTime(seconds);
}

template <typename Work>
void timed(benchmark::State &state, const std::string &name, int items, Work work)
{
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        work();
        record(state, name, std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    state.SetItemsProcessed(state.iterations() * items);
}

void BM_FileScanCli(benchmark::State &state)
{
    timed(state, "file scan", gRecordings,
          [] { runQuietly({TESSMAR_CLI, "scan", "--mode", "file", gFileTree.string()}); });
}

void BM_FileScanRawBaseline(benchmark::State &state)
{
    timed(state, "raw walk", gRecordings, [] {
        std::vector<char> header(1024);
        std::size_t bytes = 0;
        for (const auto &entry : fs::recursive_directory_iterator(gFileTree)) {
            if (!entry.is_regular_file())
                continue;
            const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            const auto n = ::read(fd, header.data(), header.size());
            bytes += n > 0 ? static_cast<std::size_t>(n) : 0;
            ::close(fd);
        }
        benchmark::DoNotOptimize(bytes);
    });
}

void BM_XmlScanCli(benchmark::State &state)
{
    timed(state, "xml scan", gCatalogRecordings, [] { runQuietly({TESSMAR_CLI, "scan", gCatalogTree.string()}); });
}

void BM_XmlStreamBaseline(benchmark::State &state)
{
    timed(state, "xmllint", gCatalogRecordings, [] {
        std::vector<std::string> args{"/usr/bin/xmllint", "--stream", "--noout"};
        args.insert(args.end(), gCatalogFiles.begin(), gCatalogFiles.end());
        runQuietly(args);
    });
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--recordings=", 0) == 0)
            gRecordings = std::stoi(arg.substr(13));
        else if (arg.rfind("--catalog-recordings=", 0) == 0)
            gCatalogRecordings = std::stoi(arg.substr(21));
        else if (arg.rfind("--work-dir=", 0) == 0)
            gWorkDir = arg.substr(11);
        else
            rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());

    const bool keep = !gWorkDir.empty();
    if (!keep)
        gWorkDir = makeWorkDir();
    std::cout << "Writing " << gRecordings << " recordings and catalogs of " << gCatalogRecordings
              << " recordings into " << gWorkDir << std::endl;
    prepareFileTree();
    prepareCatalogTree();

    for (auto [name, fn] : {std::pair{"file_scan/tessmar-cli", &BM_FileScanCli},
                            std::pair{"file_scan/raw_walk_read_1024", &BM_FileScanRawBaseline},
                            std::pair{"xml_scan/tessmar-cli", &BM_XmlScanCli},
                            std::pair{"xml_scan/xmllint_stream", &BM_XmlStreamBaseline}})
        benchmark::RegisterBenchmark(name, fn)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    auto ratio = [](const char *ours, const char *baseline) {
        const double a = gBestSeconds[ours];
        const double b = gBestSeconds[baseline];
        return a > 0.0 ? b / a : 0.0;
    };
    std::cout << "file scan rate / raw walk rate: " << ratio("file scan", "raw walk") << " (goal >= 0.5)\n"
              << "xml scan rate / xmllint rate: " << ratio("xml scan", "xmllint") << " (goal >= 0.6)\n";
    if (!keep)
        fs::remove_all(gWorkDir);
    return 0;
}
