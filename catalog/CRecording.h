#pragma once

#include "xavRecording.h"

/// The recording object as the recording manager hands it out.
class CRecording : public xavRecording {
public:
    using xavRecording::xavRecording;
};
