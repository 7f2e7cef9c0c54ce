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

/// A file to join was missing: "File not found:\n" and its path.
inline QString fileNotFound(const QString &path)
{
    return QStringLiteral("File not found:\n") + path;
}

/// An append that failed otherwise; `reason` says what failed (see failureText).
inline QString appendFailed(const QString &output, const QString &reason)
{
    return QStringLiteral("Can't append the recordings into\n%1\n\n%2").arg(output, reason);
}

/// A copy that failed: its source, destination and what failed.
inline QString copyFailed(const QString &source, const QString &destination, const QString &reason)
{
    return QStringLiteral("Can't copy\n%1\nto %2\n\n%3").arg(source, destination, reason);
}

} // namespace OperationTexts
