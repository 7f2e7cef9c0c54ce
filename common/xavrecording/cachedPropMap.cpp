/*
 * Keeps extended header entries in a deque, with an index whose string_view keys point into the
 * entries themselves. Each entry holds a loaded value, an optional pending one and a removal mark.
 * Reads and changes first make the host load the file if that has not happened. A load keeps the
 * pending changes and refills the loaded values around them. commit() after a header write makes
 * pending values the loaded ones and drops removed entries.
 */
#include "cachedPropMap.h"

#include "auExtended.h"

#include <algorithm>
#include <stdexcept>

cachedPropMap::entry *cachedPropMap::lookup(std::string_view key)
{
    const auto found = m_index.find(key);
    return found == m_index.end() ? nullptr : &m_entries[found->second];
}

void cachedPropMap::append(entry e)
{
    m_entries.push_back(std::move(e));
    // The index key views the string inside the deque element, which later push_backs leave in
    // place.
    m_index.emplace(m_entries.back().key, m_entries.size() - 1);
}

void cachedPropMap::reindex()
{
    m_index.clear();
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        m_index.emplace(m_entries[i].key, i);
}

const cachedPropMap::entry *cachedPropMap::lookup(std::string_view key) const
{
    return const_cast<cachedPropMap *>(this)->lookup(key);
}

std::optional<std::string> cachedPropMap::find(std::string_view key) const
{
    if (!m_loaded)
        m_host.loadNow();
    const entry *e = lookup(key);
    if (!e || e->removed)
        return std::nullopt;
    return e->value();
}

void cachedPropMap::set(std::string_view key, std::string value)
{
    // A longer key, or one with a zero byte, would come back as another key.
    if (key.size() > 16 || key.find('\0') != std::string_view::npos)
        throw std::invalid_argument("Extended entry key must be at most 16 bytes without zero bytes");
    if (!m_loaded)
        m_host.loadNow();
    setQuietly(key, std::move(value));
    m_host.touch();
}

void cachedPropMap::remove(std::string_view key)
{
    if (!m_loaded)
        m_host.loadNow();
    // Marked, not dropped: like any change it overrides what a reload reads.
    if (entry *e = lookup(key)) {
        e->modified.reset();
        e->removed = true;
    }
    m_host.touch();
}

std::vector<std::string> cachedPropMap::keys() const
{
    if (!m_loaded)
        m_host.loadNow();
    std::vector<std::string> out;
    out.reserve(m_entries.size());
    for (const entry &e : m_entries) {
        if (!e.removed)
            out.push_back(e.key);
    }
    return out;
}

void cachedPropMap::beginLoad()
{
    m_loaded = false;
    // Entries with a pending change survive the load with their loaded value cleared, so a key
    // read again from the file gets only its loaded value back.
    std::erase_if(m_entries, [](const entry &e) { return !e.pending(); });
    for (entry &e : m_entries)
        e.loaded.reset();
    // erase_if shifts the remaining entries, so every index place is rebuilt.
    reindex();
}

void cachedPropMap::putLoaded(std::string key, std::string value)
{
    // A key that appears twice in the file overwrites the loaded value but keeps its first place.
    if (entry *e = lookup(key))
        e->loaded = std::move(value);
    else
        append(entry { std::move(key), std::move(value), std::nullopt });
}

std::vector<std::pair<std::string, std::string>> cachedPropMap::stored() const
{
    std::vector<std::pair<std::string, std::string>> out;
    out.reserve(m_entries.size());
    for (const entry &e : m_entries) {
        if (!e.removed)
            out.emplace_back(e.key, e.value());
    }
    return out;
}

std::int64_t cachedPropMap::extendedSize() const
{
    std::int64_t total = 0;
    for (const entry &e : m_entries) {
        if (!e.removed)
            total += au::xavex::entrySize(e.value().size());
    }
    return total;
}

void cachedPropMap::setQuietly(std::string_view key, std::string value)
{
    if (entry *e = lookup(key)) {
        e->modified = std::move(value);
        e->removed = false;
    } else
        append(entry { std::string(key), std::nullopt, std::move(value) });
}

void cachedPropMap::commit()
{
    // Removed entries are dropped only now; erasing shifts places, so the index is rebuilt when
    // any went.
    if (std::erase_if(m_entries, [](const entry &e) { return e.removed; }) != 0)
        reindex();
    for (entry &e : m_entries) {
        if (e.modified) {
            e.loaded = std::move(*e.modified);
            e.modified.reset();
        }
    }
}
