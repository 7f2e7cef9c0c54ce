/*
 * Registers each value type that crosses threads in queued signals with Qt's meta-type system
 * under a fixed alias, logging the id it gets. The analysis result is registered only through the
 * caller's callback, and only when one is given.
 */
#include "CatalogMetaTypes.h"

#include "LineNameAdjustmentMode.h"
#include "RecordingInfo.h"

#include <QDebug>

void registerTessmarMetaTypes(const std::function<int()> &registerAnalysisResult)
{
    qDebug() << "boost_optional_direction_t"
             << qRegisterMetaType<std::optional<direction_t>>("boost_optional_direction_t");
    qDebug() << "boost_shared_ptr_recordinginfo"
             << qRegisterMetaType<RecordingInfoPtr>("boost_shared_ptr_recordinginfo");
    qDebug() << "recording_info" << qRegisterMetaType<RecordingInfo>("recording_info");
    if (registerAnalysisResult)
        qDebug() << "recording_analysis_result" << registerAnalysisResult();
    qDebug() << "line_name_adjustment_mode"
             << qRegisterMetaType<LineNameAdjustmentMode>("line_name_adjustment_mode");
}
