#pragma once

#include <QString>

/// Failure texts that the copy and append operations share.
namespace OperationTexts {

inline QString noRecordings()
{
    return QStringLiteral("You need to select one or more recordings to proceed.");
}

/// The copy dialog and the copy refuse an empty destination folder.
inline QString noDestination()
{
    return QStringLiteral("You must specify a destination folder.");
}

/// An operation that the user aborted: "Aborted by user" and what was done.
inline QString abortedByUser(const QString &whatWasDone)
{
    return QStringLiteral("Aborted by user\n\n") + whatWasDone;
}

/// A failed aggregation run: "File not found:\n" and its reason.
inline QString fileNotFound(const QString &reason)
{
    return QStringLiteral("File not found:\n") + reason;
}

} // namespace OperationTexts
