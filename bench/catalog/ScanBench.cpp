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
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// Usage: catalog_bench [--recordings=N] [--catalog-recordings=N] [--work-dir=DIR]
//                      [--rounds=N] [--other-cli=PATH] [benchmark options]
//
// (a) writes a demo logger tree of N recordings (default 20000) and scans it
//     with `tessmar-cli scan --mode file`; the baseline is raw_header_reader,
//     a plain C program that walks the same tree and reads the first 4096
//     bytes of every file (no locks, no records).
// (b) writes XML catalogs describing N recordings (default 100000) and scans
//     them with `tessmar-cli scan` (catalog mode); the baseline is
//     `xmllint --stream --noout` over the same catalogs.
// Each round (default 5) runs every side once, one after the other, so that
// the load of a shared machine falls on all of them alike. Prints the median
// time of each side and the ratio of the rates (baseline time / our time):
// of the medians and the median of the rounds' ratios. --other-cli runs a
// second build of tessmar-cli in the same rounds (before and after a change).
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
int gRounds = 5;
std::string gOtherCli;
// Seconds of every round, by side.
std::map<std::string, std::vector<double>> gSeconds;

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

double seconds(const std::function<void()> &work)
{
    const auto begin = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

struct Side {
    std::string name;
    std::vector<std::string> command;
};

/// Every iteration is a round: each side once. The manual time is the first side's.
void runRounds(benchmark::State &state, const std::string &group, const std::vector<Side> &sides, int items)
{
    for (const auto &side : sides)
        runQuietly(side.command); // warm the page cache and fail early
    for (auto _ : state) {
        double first = 0.0;
        for (std::size_t i = 0; i < sides.size(); ++i) {
            const double s = seconds([&] { runQuietly(sides[i].command); });
            gSeconds[group + "/" + sides[i].name].push_back(s);
            if (i == 0)
                first = s;
        }
        state.SetIterationTime(first);
    }
    state.SetItemsProcessed(state.iterations() * items);
}

std::vector<std::string> cliSides(std::vector<Side> &sides, const std::vector<std::string> &arguments)
{
    std::vector<std::string> names{"tessmar-cli"};
    sides.push_back({"tessmar-cli", {TESSMAR_CLI}});
    if (!gOtherCli.empty()) {
        sides.push_back({"other-cli", {gOtherCli}});
        names.push_back("other-cli");
    }
    for (auto &side : sides)
        side.command.insert(side.command.end(), arguments.begin(), arguments.end());
    return names;
}

void BM_FileScan(benchmark::State &state)
{
    std::vector<Side> sides;
    cliSides(sides, {"scan", "--mode", "file", gFileTree.string()});
    sides.push_back({"raw_header_reader", {RAW_HEADER_READER, gFileTree.string()}});
    runRounds(state, "file_scan", sides, gRecordings);
}

void BM_XmlScan(benchmark::State &state)
{
    std::vector<Side> sides;
    cliSides(sides, {"scan", gCatalogTree.string()});
    Side xmllint{"xmllint_stream", {"/usr/bin/xmllint", "--stream", "--noout"}};
    xmllint.command.insert(xmllint.command.end(), gCatalogFiles.begin(), gCatalogFiles.end());
    sides.push_back(std::move(xmllint));
    runRounds(state, "xml_scan", sides, gCatalogRecordings);
}

void report(const std::string &group, const std::string &baseline, double goal)
{
    const auto &base = gSeconds[group + "/" + baseline];
    std::printf("%s: %s median %.1f ms\n", group.c_str(), baseline.c_str(), median(base) * 1000.0);
    for (const char *ours : {"tessmar-cli", "other-cli"}) {
        const auto found = gSeconds.find(group + "/" + ours);
        if (found == gSeconds.end() || found->second.empty())
            continue;
        const auto &times = found->second;
        std::vector<double> ratios;
        for (std::size_t i = 0; i < times.size() && i < base.size(); ++i)
            ratios.push_back(base[i] / times[i]);
        std::printf("%s: %s median %.1f ms, rate / %s rate: %.3f (of medians), %.3f (median of %zu rounds; "
                    "goal >= %.1f)\n",
            group.c_str(), ours, median(times) * 1000.0, baseline.c_str(), median(base) / median(times),
            median(ratios), ratios.size(), goal);
    }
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
        else if (arg.rfind("--rounds=", 0) == 0)
            gRounds = std::max(1, std::stoi(arg.substr(9)));
        else if (arg.rfind("--other-cli=", 0) == 0)
            gOtherCli = arg.substr(12);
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

    for (auto [name, fn] : {std::pair{"file_scan/rounds", &BM_FileScan}, std::pair{"xml_scan/rounds", &BM_XmlScan}})
        benchmark::RegisterBenchmark(name, fn)->UseManualTime()->Iterations(gRounds)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    report("file_scan", "raw_header_reader", 0.5);
    report("xml_scan", "xmllint_stream", 1.0);
    if (!keep)
        fs::remove_all(gWorkDir);
    return 0;
}
