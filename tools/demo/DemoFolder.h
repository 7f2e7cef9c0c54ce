#pragma once

#include "DemoPlan.h"

#include <filesystem>

namespace demo {

struct DemoSummary {
    int recordings = 0;
    int inProgress = 0;
    int catalogs = 0;
};

/// Writes the demo logger tree below `root`: line folders, date folders,
/// one recording per planned call and a catalog per date folder. The root
/// must not exist or be an empty folder, so nobody's recordings are
/// overwritten; otherwise std::runtime_error. Also throws when a file
/// cannot be written.
DemoSummary generateDemoFolder(const std::filesystem::path &root, const DemoOptions &options);

} // namespace demo
