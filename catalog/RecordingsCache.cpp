/*
 * Holds records keyed by path under one mutex: each public method takes it for its whole run, and
 * thinOut runs only from add, under add's lock. The two share methods settle, per path, whether a
 * caller's record gives way to the cached object or replaces it, so equal records end up as one
 * shared object.
 */
#include "RecordingsCache.h"

RecordingsCache::RecordingsCache(qint64 capacity)
    : m_capacity(capacity)
    , m_random(std::random_device {}())
{
}

void RecordingsCache::add(const RecordingInfoPtr &record)
{
    if (!record)
        return;
    std::lock_guard lock(m_lock);
    if (m_entries.contains(record->path))
        return;
    // With capacity 1000 and 1000 entries, thinOut drops about ten before the insert; the insert
    // goes ahead even if none was drawn, so the size can pass the capacity.
    if (m_entries.size() >= m_capacity)
        thinOut();
    m_entries.insert(record->path, record);
}

void RecordingsCache::update(const RecordingInfoPtr &record)
{
    if (!record)
        return;
    std::lock_guard lock(m_lock);
    const auto it = m_entries.find(record->path);
    if (it != m_entries.end())
        it.value() = record;
}

RecordingInfoPtr RecordingsCache::share(const RecordingInfo &record)
{
    std::lock_guard lock(m_lock);
    const auto it = m_entries.find(record.path);
    // An unknown path gets a fresh copy that is not inserted; only add puts new paths in.
    if (it == m_entries.end())
        return std::make_shared<const RecordingInfo>(record);
    // A null or unequal cached record is replaced, so the next share of an equal record returns
    // this object.
    if (!it.value() || *it.value() != record)
        it.value() = std::make_shared<const RecordingInfo>(record);
    return it.value();
}

void RecordingsCache::share(std::vector<RecordingInfoPtr> &records)
{
    std::lock_guard lock(m_lock);
    for (RecordingInfoPtr &record : records) {
        const auto it = m_entries.find(record->path);
        if (it == m_entries.end())
            continue;
        // The pointer test comes first and spares the deep comparison when both are the same
        // object.
        if (it.value() && (it.value() == record || *it.value() == *record))
            record = it.value();
        else
            it.value() = record;
    }
}

void RecordingsCache::setRoot(const QString &root)
{
    std::lock_guard lock(m_lock);
    if (root == m_root)
        return;
    m_root = root;
    // Setting the same root text again keeps the entries.
    m_entries.clear();
}

void RecordingsCache::clear()
{
    std::lock_guard lock(m_lock);
    m_entries.clear();
}

qint64 RecordingsCache::size() const
{
    std::lock_guard lock(m_lock);
    return m_entries.size();
}

RecordingsCache::Snapshot RecordingsCache::snapshot() const
{
    std::lock_guard lock(m_lock);
    return Snapshot { m_entries, m_root };
}

void RecordingsCache::thinOut()
{
    // About one entry in a hundred goes, each drawn independently, so a full
    // cache makes room without a costly ordering of its entries.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (m_random() % 100 == 0)
            it = m_entries.erase(it);
        else
            ++it;
    }
}

void RecordingsCache::remove(const QString &path)
{
    std::lock_guard lock(m_lock);
    m_entries.remove(path);
}

QStringList RecordingsCache::removeStartingWith(const QString &prefix)
{
    QStringList removed;
    std::lock_guard lock(m_lock);
    // Keys are collected as they are erased, so the caller learns exactly which paths went.
    m_entries.removeIf([&](const Entries::iterator &entry) {
        if (!entry.key().startsWith(prefix))
            return false;
        removed.append(entry.key());
        return true;
    });
    return removed;
}
