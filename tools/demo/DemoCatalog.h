#pragma once

#include "DemoPlan.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace demo {

/// A recording as its catalog entry describes it: the plan plus where its
/// audio lies in the file.
struct CatalogEntry {
    const DemoRecording *recording = nullptr;
    std::int64_t dataOffset = 0;
    std::int64_t dataSize = 0;
};

/// Writes the logger's XML catalog of one date folder. Recordings still in
/// progress have no size or sample rate yet. Throws std::runtime_error when
/// the file cannot be written.
void writeCatalog(const QString &path, const std::vector<CatalogEntry> &entries);

} // namespace demo
