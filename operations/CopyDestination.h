#pragma once

#include "RecordingInfo.h"

#include <QString>

/// The file name of a recording's copy: the file's stem, "_", the start date
/// as yyyymmdd, "_", the line name ("(No_Line)" when empty), ".wav" or ".au".
/// Path separators and ".." in the line name become "_", so that a crafted
/// header cannot place the copy outside its folder; control characters
/// (below 0x20, and 0x7F) in the stem and the line name become "_" too.
QString copyDestinationName(const RecordingInfo &recording, bool convertToWav);
/// That name inside `folder`; the bare name when `folder` is empty.
QString copyDestinationPath(const QString &folder, const RecordingInfo &recording, bool convertToWav);
