/*
 * Creates a recording's private state from its path, and gives each header state its name.
 */
#include "baseRecording.h"

#include "recordingImpl.h"

baseRecording::baseRecording(const std::string &path)
    : m_impl(std::make_unique<impl>(path))
{
}

baseRecording::~baseRecording() = default;

const char *baseRecording::stateName(headerState state)
{
    switch (state) {
    case headerState::newFile:
        return "new";
    case headerState::plain:
        return "plain";
    case headerState::complete:
        return "complete";
    case headerState::violated:
        return "violated";
    }
    // A value outside the four enumerators reads as violated.
    return "violated";
}
