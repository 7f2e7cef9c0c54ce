#pragma once

#include "direction.h"

#include "LocalDateTime.h"

#include <QDateTime>
#include <QString>

#include <optional>

/// Receives one recording's fields at a time from the XML catalog reader,
/// between `beginRecord` and `endRecord`.
class RecordingDataCallback {
public:
    virtual void setCatalogFile(const QString &path) = 0;
    virtual void setFileName(const QString &name) = 0;
    virtual void setLineName(const QString &name) = 0;
    virtual void setStart(const LocalDateTime &start) = 0;
    virtual void setTimeZone(const QString &timeZone) = 0;
    /// Seconds; also marks the recording as finished.
    virtual void setLength(qint64 seconds) = 0;
    virtual void setDirection(std::optional<direction_t> direction) = 0;
    virtual void setNumber(const QString &number) = 0;
    virtual void setCidName(const QString &name) = 0;
    virtual void setDtmf(const QString &digits) = 0;
    virtual void setCid(const QString &cid) = 0;
    virtual void setNotes(const QString &notes) = 0;
    virtual void setLineNumber(int number) = 0;
    virtual void beginRecord() = 0;
    /// Hands the finished record on; false ends the catalog read.
    virtual bool endRecord() = 0;

protected:
    // Not deleted through this interface.
    ~RecordingDataCallback() = default;
};
