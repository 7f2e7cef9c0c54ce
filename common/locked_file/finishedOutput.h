#pragma once

#include <filesystem>

/// Outputs (copies, appended recordings) are written under a temporary name
/// beside their final name and renamed into place once complete: a reader
/// never sees half a file, and a write that stops replaces nothing.
namespace finishedOutput {

/// The temporary name of `path`, in the same folder: the file name + "~xav".
/// A name too long for that is cut (at a character boundary) and marked with
/// a hash of the whole name, so the result stays within the folder's name
/// limit and still differs between outputs whose names share a long start.
std::filesystem::path temporaryPath(const std::filesystem::path &path);

/// Flushes `temporary` to the disk (fsync), renames it over `path` and syncs
/// the folder, so that after a crash the name holds either the old file or
/// the complete new one. Throws std::filesystem::filesystem_error.
void moveIntoPlace(const std::filesystem::path &temporary, const std::filesystem::path &path);

} // namespace finishedOutput
