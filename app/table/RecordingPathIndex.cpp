/*
 * Adds entries to the open-addressing path index and rebuilds it. insert grows or rehashes the
 * table before live plus removed slots would pass half of it. resize re-places every live slot
 * from its stored hash, which also drops every removed marker.
 */
#include "RecordingPathIndex.h"

#include <algorithm>
#include <bit>
#include <utility>

void RecordingPathIndex::insert(const QString &path, int id)
{
    // Removed slots count toward the load because probes run past them. Example: 16 slots with 7
    // live and 1 removed: (7+1+1)*2 = 18 > 16, so the table is rebuilt at max(16, bit_ceil(16)) =
    // 16 slots, which clears the removed slot without growing.
    if ((m_count + m_removed + 1) * 2 > m_slots.size())
        resize(std::max<size_t>(16, std::bit_ceil((m_count + 1) * 2)));
    const auto hash = quint32(qHash(path));
    const size_t mask = m_slots.size() - 1;
    size_t slot = hash & mask;
    // Probing skips only live slots, so the first empty or removed slot takes the entry. Nothing
    // checks for the same path already being present; the caller must not insert one twice.
    while (m_slots[slot].id >= 0)
        slot = (slot + 1) & mask;
    if (m_slots[slot].id == kRemovedSlot)
        --m_removed;
    m_slots[slot] = {hash, id};
    ++m_count;
}

void RecordingPathIndex::clear()
{
    m_slots = {};
    m_count = 0;
    m_removed = 0;
}

void RecordingPathIndex::resize(size_t slots)
{
    // The slots keep enough of the hash to find their new places without the paths.
    const std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(slots));
    m_removed = 0;
    const size_t mask = slots - 1;
    for (const Slot &entry : old) {
        if (entry.id < 0)
            continue;
        size_t slot = entry.hash & mask;
        // The new table has no removed slots, so only an empty slot ends this probe.
        while (m_slots[slot].id != kEmptySlot)
            slot = (slot + 1) & mask;
        m_slots[slot] = entry;
    }
}
