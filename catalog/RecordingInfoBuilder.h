#pragma once

#include "RecordingDataCallback.h"
#include "RecordingInfo.h"

#include <functional>
#include <memory>

/// Builds records from catalog entries and hands each finished one to a
/// consumer. Setters outside a record are ignored. Not thread-safe.
class RecordingInfoBuilder final : public RecordingDataCallback {
public:
    using Consumer = std::function<bool(RecordingInfoPtr)>;

    explicit RecordingInfoBuilder(Consumer consumer = {});
    ~RecordingInfoBuilder() = default;

    void setCatalogFile(const QString &path) override;
    /// The record's path: the catalog file's folder joined with the last
    /// component of `name`.
    void setFileName(const QString &name) override;
    void setLineName(const QString &name) override;
    void setStart(const LocalDateTime &start) override;
    void setTimeZone(const QString &timeZone) override;
    void setLength(qint64 seconds) override;
    void setDirection(std::optional<direction_t> direction) override;
    void setNumber(const QString &number) override;
    void setCidName(const QString &name) override;
    void setDtmf(const QString &digits) override;
    void setCid(const QString &cid) override;
    void setNotes(const QString &notes) override;
    void setLineNumber(int number) override;
    void beginRecord() override;
    /// Passes the record to the consumer and returns its answer; throws
    /// std::bad_function_call without a consumer; true when no record was begun.
    bool endRecord() override;

private:
    template <class T> void assign(T RecordingInfo::*field, const T &value)
    {
        if (m_record)
            (*m_record).*field = value;
    }

    Consumer m_consumer;
    QString m_catalogPath;
    std::shared_ptr<RecordingInfo> m_record;
};
