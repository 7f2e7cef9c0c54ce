#include "cachedPropMap.h"

#include "auExtended.h"

#include <algorithm>
#include <stdexcept>

cachedPropMap::entry *cachedPropMap::lookup(std::string_view key)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const entry &e) { return e.key == key; });
    return it == m_entries.end() ? nullptr : &*it;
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
    if (!e)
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
    std::erase_if(m_entries, [&](const entry &e) { return e.key == key; });
    m_host.touch();
}

std::vector<std::string> cachedPropMap::keys() const
{
    if (!m_loaded)
        m_host.loadNow();
    std::vector<std::string> out;
    out.reserve(m_entries.size());
    for (const entry &e : m_entries)
        out.push_back(e.key);
    return out;
}

void cachedPropMap::beginLoad()
{
    m_loaded = false;
    std::erase_if(m_entries, [](const entry &e) { return !e.modified; });
    for (entry &e : m_entries)
        e.loaded.reset();
}

void cachedPropMap::putLoaded(std::string key, std::string value)
{
    if (entry *e = lookup(key))
        e->loaded = std::move(value);
    else
        m_entries.push_back(entry { std::move(key), std::move(value), std::nullopt });
}

void cachedPropMap::putLoaded(std::vector<std::pair<std::string, std::string>> &&entries)
{
    m_entries.reserve(m_entries.size() + entries.size());
    for (auto &[key, value] : entries)
        putLoaded(std::move(key), std::move(value));
}

std::vector<std::pair<std::string, std::string>> cachedPropMap::stored() const
{
    std::vector<std::pair<std::string, std::string>> out;
    out.reserve(m_entries.size());
    for (const entry &e : m_entries)
        out.emplace_back(e.key, e.value());
    return out;
}

std::int64_t cachedPropMap::extendedSize() const
{
    std::int64_t total = 0;
    for (const entry &e : m_entries)
        total += au::xavex::entrySize(e.value().size());
    return total;
}

void cachedPropMap::setQuietly(std::string_view key, std::string value)
{
    if (entry *e = lookup(key))
        e->modified = std::move(value);
    else
        m_entries.push_back(entry { std::string(key), std::nullopt, std::move(value) });
}

void cachedPropMap::commit()
{
    for (entry &e : m_entries) {
        if (e.modified) {
            e.loaded = std::move(*e.modified);
            e.modified.reset();
        }
    }
}
