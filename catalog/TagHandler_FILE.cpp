/*
 * Brackets each file element with the callback's beginRecord at begin and endRecord at its end.
 */
#include "TagHandler_FILE.h"

#include "RecordingDataCallback.h"

bool TagHandler_FILE::canHandle(std::string_view path) const
{
    return path == "/xav_catalog/file";
}

bool TagHandler_FILE::onFinish()
{
    return callback()->endRecord();
}

void TagHandler_FILE::onReset()
{
    callback()->beginRecord();
}
