#pragma once

#include "directoryVisitor.h"

#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>

namespace dirmonitor {

inline constexpr std::size_t kEnumerationBatchSize = 128;

/// Walks the tree below `root` on a thread of its own ("Directory enumerator
/// for <root>"), breadth-first, and reports to `visitor` on that thread:
/// `visitDirectory` before each folder is listed, the files in batches of
/// 128 paths (the last batch, possibly empty, when the walk is over), then
/// `visitEnd`. Paths are the root joined with the names as the file system
/// spells them. Symbolic links to files count as files; links to folders
/// are not followed. Dropping the returned handle stops the walk at the next
/// entry and waits for the thread; no call reaches the visitor after that.
/// Throws actor::launch_error when the thread cannot start.
std::shared_ptr<void> enumerateDirectory(const std::string &root, std::shared_ptr<directoryVisitor> visitor);

/// The walk itself, run on the enumerator's thread; an interruption request
/// of that thread ends it without `visitEnd`.
void enumerateFolders(std::deque<std::filesystem::path> folders, directoryVisitor &visitor);

} // namespace dirmonitor
