/*
 * Reads both timestamp audio preferences into one value, stock folder first.
 */
#include "TimestampAudioSettings.h"

#include "ProgramSettings.h"

TimestampAudio timestampAudioFromSettings()
{
    return {Settings::Preferences::readStockAudio(), Settings::Preferences::readOrganizationFile()};
}
