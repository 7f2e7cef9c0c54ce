#pragma once

#include "TimestampAudio.h"

/// User-interface thread: the stock audio folder and the organization file
/// of the preferences.
TimestampAudio timestampAudioFromSettings();
