/*
 * Builds header values from a catalog record, sets or clears all four result marks together, and
 * registers the result type with Qt's meta-type system under two names.
 */
#include "RecordingAnalysisResult.h"

HeaderValues HeaderValues::of(const RecordingInfo &record)
{
    return {record.direction, record.dtmf, record.cid, record.cidName};
}

void RecordingAnalysisResult::setAllMarks(bool marked)
{
    directionMark = marked;
    callerIdMark = marked;
    callerNameMark = marked;
    dtmfMark = marked;
}

int registerRecordingAnalysisResult()
{
    // The id from the unnamed registration is the one returned; the named call only adds the
    // alias.
    const int id = qRegisterMetaType<RecordingAnalysisResult>();
    qRegisterMetaType<RecordingAnalysisResult>("recording_analysis_result");
    return id;
}
