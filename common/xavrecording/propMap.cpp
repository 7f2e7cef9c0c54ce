/*
 * Forwards key lookups and writes to the wrapped cached map; a missing key reads as the caller's
 * fallback.
 */
#include "propMap.h"

#include "cachedPropMap.h"

std::string propMap::get(std::string_view key, const std::string &fallback) const
{
    return m_map.find(key).value_or(fallback);
}

void propMap::set(std::string_view key, const std::string &value)
{
    m_map.set(key, value);
}

bool propMap::exists(std::string_view key) const
{
    return m_map.find(key).has_value();
}

std::vector<std::string> propMap::keys() const
{
    return m_map.keys();
}
