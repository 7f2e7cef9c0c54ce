#pragma once

#include <QHash>
#include <QString>

#include <cstddef>
#include <vector>

/// Finds a record's id from its path. Each slot holds the id and the low
/// half of the path's hash; the path stays in the record and is read back
/// through `pathOf(id)`, so the index keeps 8 bytes per slot where a hash of
/// strings would keep a node of some 40 bytes per record besides.
/// Open addressing over a power of two of slots, at most half used.
class RecordingPathIndex {
public:
    static constexpr int kNone = -1;

    /// The id of `path`, or `kNone`. `pathOf(id)` returns the path of a stored id.
    template <typename PathOf> int find(const QString &path, PathOf &&pathOf) const
    {
        const size_t slot = slotOf(path, pathOf);
        return slot == kNoSlot ? kNone : m_slots[slot].id;
    }
    /// Adds a path that has no id yet.
    void insert(const QString &path, int id);
    /// Forgets `path`; returns its id, or `kNone` when it had none.
    template <typename PathOf> int erase(const QString &path, PathOf &&pathOf)
    {
        const size_t slot = slotOf(path, pathOf);
        if (slot == kNoSlot)
            return kNone;
        const int id = m_slots[slot].id;
        // The slot stays taken so that the probes running past it go on.
        m_slots[slot].id = kRemovedSlot;
        --m_count;
        ++m_removed;
        return id;
    }
    size_t size() const { return m_count; }
    void clear();

private:
    struct Slot {
        quint32 hash = 0;
        int id = kEmptySlot;
    };
    static constexpr int kEmptySlot = -1;
    static constexpr int kRemovedSlot = -2;
    static constexpr size_t kNoSlot = size_t(-1);

    template <typename PathOf> size_t slotOf(const QString &path, PathOf &pathOf) const
    {
        if (m_slots.empty())
            return kNoSlot;
        const auto hash = quint32(qHash(path));
        const size_t mask = m_slots.size() - 1;
        // At least half the slots are empty: the probe ends.
        for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const Slot &at = m_slots[slot];
            if (at.id == kEmptySlot)
                return kNoSlot;
            if (at.id >= 0 && at.hash == hash && pathOf(at.id) == path)
                return slot;
        }
    }
    void resize(size_t slots);

    std::vector<Slot> m_slots;
    size_t m_count = 0;
    size_t m_removed = 0;
};
