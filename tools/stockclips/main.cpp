// Speaks every stock clip of the spoken timestamps into OUTDIR: each clip is
// spoken by espeak-ng, trimmed, level-matched and turned into 8 kHz µ-law by
// sox, and stored as a plain .au recording.
//
// usage: tessmar_stockclips ESPEAK-NG SOX OUTDIR

#include "stockClips.h"

#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

extern char **environ;

namespace fs = std::filesystem;

namespace {

/// What each clip says; number clips say their number.
std::string wording(const std::string &name)
{
    static const std::map<std::string, std::string> kWords = {
        {"jan", "January"}, {"feb", "February"}, {"mar", "March"}, {"apr", "April"}, {"may", "May"},
        {"jun", "June"}, {"jul", "July"}, {"aug", "August"}, {"sep", "September"}, {"oct", "October"},
        {"nov", "November"}, {"dec", "December"}, {"2000", "two thousand"}, {"2000_", "two thousand"},
        {stockClips::kEndOfRecording, "End of recording."},
    };
    const auto found = kWords.find(name);
    return found == kWords.end() ? name : found->second;
}

void run(const std::vector<std::string> &argv)
{
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        throw std::runtime_error("can't start " + argv[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(argv[0] + " failed");
}

void putBigEndian(std::ostream &out, std::uint32_t value)
{
    const std::array<char, 4> bytes = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.write(bytes.data(), bytes.size());
}

/// A plain .au file: the 24-byte header and the µ-law samples.
void writeAu(const fs::path &path, const std::vector<char> &ulaw)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(".snd", 4);
    for (const std::uint32_t word : {24u, std::uint32_t(ulaw.size()), 1u, 8000u, 1u})
        putBigEndian(out, word);
    out.write(ulaw.data(), std::streamsize(ulaw.size()));
    if (!out.flush())
        throw std::runtime_error("can't write " + path.string());
}

std::vector<char> readAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void speak(const std::string &espeak, const std::string &sox, const fs::path &folder, const std::string &name)
{
    const fs::path wav = folder / (name + ".tmp.wav");
    const fs::path raw = folder / (name + ".tmp.ul");
    run({espeak, "-v", "en-us", "-s", "150", "-w", wav.string(), wording(name)});
    // Trim the silence around the word (the reverse trick trims its end),
    // bring every clip to the same peak level and leave a short pause after it.
    run({sox, "-q", wav.string(), "-t", "raw", "-e", "u-law", "-b", "8", "-c", "1", "-r", "8000", raw.string(),
        "silence", "1", "0.01", "0.1%", "reverse", "silence", "1", "0.01", "0.1%", "reverse", "norm", "-3", "pad",
        "0.02", "0.12"});
    writeAu(folder / (name + ".au"), readAll(raw));
    fs::remove(wav);
    fs::remove(raw);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::cerr << "usage: tessmar_stockclips ESPEAK-NG SOX OUTDIR\n";
        return 2;
    }
    try {
        const fs::path folder = argv[3];
        fs::create_directories(folder);
        for (const std::string &name : stockClips::all())
            speak(argv[1], argv[2], folder, name);
    } catch (const std::exception &e) {
        std::cerr << "tessmar_stockclips: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
