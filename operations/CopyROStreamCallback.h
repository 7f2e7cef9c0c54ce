#pragma once

#include "OutputFile.h"
#include "auAggregator.h"

#include <filesystem>
#include <memory>
#include <vector>

/// Writes the aggregated audio of one timestamped copy as a WAV file at
/// 8000 Hz. The header's lengths are filled in by finish(); the file appears
/// under its name only then. Destroyed unfinished, it leaves nothing behind.
/// One thread at a time (the aggregation's).
class CopyROStreamCallback final : public auAggregator::streamCallback {
public:
    static constexpr std::uint32_t kSampleRate = 8000;

    /// Throws std::runtime_error when the file cannot be created.
    explicit CopyROStreamCallback(std::filesystem::path destination);

    void block(std::span<const std::uint8_t> bytes) override;
    void silence(double seconds) override;
    /// Throws std::runtime_error "File too small" when not even the header is there.
    void finish() override;

    const std::filesystem::path &path() const { return m_file.path(); }

private:
    void write(const std::vector<char> &bytes);

    OutputFile m_file;
    std::vector<char> m_pcm;
};
