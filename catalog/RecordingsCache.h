#pragma once

#include "RecordingInfo.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <mutex>
#include <random>
#include <vector>

/// The records of the current recordings folder, kept in memory across scans
/// and keyed by path. Every operation is atomic; callable from any thread.
class RecordingsCache {
public:
    using Entries = QHash<QString, RecordingInfoPtr>;

    struct Snapshot {
        Entries entries;
        QString root;
    };

    /// At `capacity` entries the cache thins itself out before adding more.
    explicit RecordingsCache(qint64 capacity);

    /// Inserts the record unless its path is cached already.
    void add(const RecordingInfoPtr &record);
    /// Replaces the cached record with the same path; unknown paths are ignored.
    void update(const RecordingInfoPtr &record);
    /// The cached record when it equals `record`; otherwise a new shared copy
    /// of `record`, which also replaces a cached record of the same path. So
    /// one record object serves the cache and every view of it.
    RecordingInfoPtr share(const RecordingInfo &record);
    /// The same for each of `records` (none null), under one lock: each
    /// becomes the cached record when it equals it, and replaces a cached
    /// record of its path that differs.
    void share(std::vector<RecordingInfoPtr> &records);
    /// Forgets the record of `path` (the file is gone).
    void remove(const QString &path);
    /// Forgets the records of every path that starts with `prefix` (a folder
    /// and its slash: the folder is gone) and returns those paths.
    QStringList removeStartingWith(const QString &prefix);
    /// A different root (exact text) empties the cache.
    void setRoot(const QString &root);
    void clear();
    qint64 size() const;
    qint64 capacity() const { return m_capacity; }
    Snapshot snapshot() const;

private:
    void thinOut();

    Entries m_entries;
    mutable std::mutex m_lock;
    QString m_root;
    const qint64 m_capacity;
    std::minstd_rand m_random;
};
