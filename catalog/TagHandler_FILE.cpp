#include "TagHandler_FILE.h"

#include "RecordingDataCallback.h"

bool TagHandler_FILE::canHandle(QStringView path) const
{
    return path == u"/xav_catalog/file";
}

bool TagHandler_FILE::onFinish()
{
    return callback()->endRecord();
}

void TagHandler_FILE::onReset()
{
    callback()->beginRecord();
}
