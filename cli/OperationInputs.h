#pragma once

#include "ArgParser.h"
#include "RecordingInfo.h"
#include "TimestampAudio.h"

#include <string>
#include <vector>

namespace cli {

/// The clips of --stock-audio, else those the program finds beside it or
/// installed; the announcement of --organization, else none.
TimestampAudio timestampAudio(const ArgParser &parser);

/// The records of the given recording files, in argument order. A file that
/// does not exist or cannot be read is reported on stderr and left out;
/// `allFound` then becomes false.
std::vector<RecordingInfoPtr> recordingsOf(const std::vector<std::string> &paths, bool &allFound);

} // namespace cli
