#pragma once

#include "auExtended.h"
#include "cachedPropMap.h"
#include "prop.h"

#include <string>

/// A typed view of one extended entry; `Tag` is one of au::xavex's tags.
/// An empty value removes the entry.
template <class Tag> class extendedProp : public prop<std::string> {
public:
    explicit extendedProp(cachedPropMap &map)
        : m_map(map)
    {
    }

    std::string get() const override
    {
        const auto stored = m_map.find(Tag::key);
        return stored ? au::xavex::decode(Tag::coding, *stored) : std::string();
    }

    void set(const std::string &value) override
    {
        if (value.empty())
            m_map.remove(Tag::key);
        else
            m_map.set(Tag::key, au::xavex::encode(Tag::coding, value));
    }

private:
    cachedPropMap &m_map;
};
