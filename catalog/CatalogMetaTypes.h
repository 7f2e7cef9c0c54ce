#pragma once

#include <functional>

/// Registers the value types that cross threads in queued signals, each under
/// its alias, and logs each type id. Call once at the start of every `main`,
/// before any scanner exists. `registerAnalysisResult` registers the call
/// analysis result ("recording_analysis_result") in its place in the order;
/// programs without call analysis pass nothing.
void registerTessmarMetaTypes(const std::function<int()> &registerAnalysisResult = {});
