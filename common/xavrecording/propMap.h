#pragma once

#include <string>
#include <string_view>
#include <vector>

class cachedPropMap;

/// Generic access to a recording's extended entries by key. Values are the
/// stored bytes (already encoded); the typed properties decode them.
class propMap {
public:
    explicit propMap(cachedPropMap &map)
        : m_map(map)
    {
    }

    /// The stored value of `key`, or `fallback` when there is none.
    std::string get(std::string_view key, const std::string &fallback = {}) const;
    void set(std::string_view key, const std::string &value);
    bool exists(std::string_view key) const;
    std::vector<std::string> keys() const;

private:
    cachedPropMap &m_map;
};
