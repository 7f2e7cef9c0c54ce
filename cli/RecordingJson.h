#pragma once

#include "CVEKDateTime.h"
#include "JsonLine.h"
#include "direction.h"

#include <functional>
#include <optional>
#include <span>
#include <string>

class xavRecording;
struct RecordingInfo;

namespace cli {

/// "YYYY-MM-DD HH:MM:SS", or nothing when the fields do not form a calendar
/// date and time (a header may hold zeros or garbage there).
std::optional<std::string> formatDateTime(const CVEKDateTime &value);

/// "in", "out", or nothing when the recording states no direction.
std::optional<std::string> directionName(std::optional<direction_t> value);

/// Every property of the recording as one JSON object, keys in a fixed order.
/// Only reads: loading never writes to the file.
JsonLine recordingJson(xavRecording &recording);

/// A scanned record as one JSON object, keys in a fixed order; the start as
/// "YYYY-MM-DD HH:MM:SS" or null.
JsonLine recordingInfoJson(const RecordingInfo &record);

/// Throws OperationFailed unless `recording` stands for a file that exists
/// and could be opened: the library would read a missing file as a new,
/// empty recording, and a flush would create it.
void requireExistingFile(xavRecording &recording);

/// Runs `perFile` for every path; a failure is reported on stderr with the
/// path and the loop goes on. Returns true when every call succeeded.
bool forEachFile(std::span<const std::string> paths, const std::function<void(const std::string &)> &perFile);

} // namespace cli
