#pragma once

#include <filesystem>
#include <fstream>

/// A file that appears under its name only once it is complete: written
/// under a temporary name beside it (finishedOutput) and moved over the name
/// (replacing a file there) by commit(). Dropped without commit(), it leaves
/// nothing behind.
/// One thread at a time.
class OutputFile {
public:
    /// Creates (truncates) the temporary file for reading and writing;
    /// throws std::runtime_error "Can't create/open the destination file".
    explicit OutputFile(std::filesystem::path path);
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    std::fstream &stream() { return m_stream; }
    const std::filesystem::path &path() const { return m_path; }
    /// Flushes, closes, syncs to the disk and renames; throws when writing or
    /// renaming failed.
    void commit();

private:
    std::filesystem::path m_path;
    std::filesystem::path m_temp;
    std::fstream m_stream;
    bool m_committed = false;
};
