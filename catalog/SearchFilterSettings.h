#pragma once

#include "DefaultRecordingsFilter.h"

/// The filter configuration as the "SearchFilter" settings keep it. The
/// content-filter switch is not stored: it reads as off after every start.
/// User-interface thread.
namespace SearchFilterSettings {

DefaultRecordingsFilter::Config read();
/// Writes key by key; unchanged keys are not rewritten.
void save(const DefaultRecordingsFilter::Config &config);

} // namespace SearchFilterSettings
