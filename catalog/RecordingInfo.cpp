#include "RecordingInfo.h"

#include <QStringList>

void RecordingInfo::adjustLineName(LineNameAdjustmentMode mode)
{
    bool replace = false;
    switch (mode) {
    case Never:
        replace = inProgress;
        break;
    case IfNotSet:
        replace = inProgress || lineName.isEmpty();
        break;
    case Always:
        replace = true;
        break;
    default:
        break;
    }
    if (!replace)
        return;
    // root/line/date/file: the grandparent of the file is the line folder.
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() < 3)
        return;
    const QString &folder = parts.at(parts.size() - 3);
    if (!folder.isEmpty())
        lineName = folder;
}
