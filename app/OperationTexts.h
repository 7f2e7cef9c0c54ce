#pragma once

#include <QString>

/// Failure texts that the copy and append operations share.
namespace OperationTexts {

inline QString noRecordings()
{
    return QStringLiteral("You need to select one or more recordings to proceed.");
}

/// A failed aggregation run: "File not found:\n" and its reason.
inline QString fileNotFound(const QString &reason)
{
    return QStringLiteral("File not found:\n") + reason;
}

} // namespace OperationTexts
