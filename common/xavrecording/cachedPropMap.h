#pragma once

#include "propHost.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

/// The extended header entries of a recording by key, each with its loaded
/// stored value and an optional pending one. Entries keep the order in which
/// they were read or added, so an unchanged file is written back as it was.
class cachedPropMap {
public:
    explicit cachedPropMap(propHost &host)
        : m_host(host)
    {
    }
    cachedPropMap(const cachedPropMap &) = delete;
    cachedPropMap &operator=(const cachedPropMap &) = delete;

    /// The stored value of `key` (pending change first), or none.
    std::optional<std::string> find(std::string_view key) const;
    /// Sets the stored value, creating the entry; touches the recording.
    /// Throws std::invalid_argument for a key that cannot be stored as it is.
    void set(std::string_view key, std::string value);
    /// Removes the entry if it exists (a pending change until the header is
    /// written); touches the recording either way.
    void remove(std::string_view key);
    std::vector<std::string> keys() const;

    bool loaded() const { return m_loaded; }
    /// Starts a load: drops every loaded value; entries without a pending
    /// change (a new value or a removal) disappear.
    void beginLoad();
    /// The value read for `key`; a key read again keeps its first place.
    void putLoaded(std::string key, std::string value);
    void finishLoad() { m_loaded = true; }

    /// Key and stored value of each entry, in order.
    std::vector<std::pair<std::string, std::string>> stored() const;
    /// Total size E of the entries as they would be written.
    std::int64_t extendedSize() const;
    /// Sets a stored value as part of writing the header (no touch).
    void setQuietly(std::string_view key, std::string value);
    /// After a header write: every stored value becomes the loaded one.
    void commit();

private:
    struct entry {
        std::string key;
        std::optional<std::string> loaded;
        std::optional<std::string> modified;
        bool removed = false; ///< a pending removal: the entry reads as missing
        bool pending() const { return modified || removed; }
        const std::string &value() const { return modified ? *modified : *loaded; }
    };

    entry *lookup(std::string_view key);
    const entry *lookup(std::string_view key) const;
    void append(entry e);
    /// Rebuilds the index after entries were dropped.
    void reindex();

    propHost &m_host;
    /// In file order, then in the order they were added; a deque, so that
    /// adding an entry leaves the keys the index refers to in place.
    std::deque<entry> m_entries;
    std::unordered_map<std::string_view, std::size_t> m_index; ///< key -> place in m_entries
    bool m_loaded = false;
};
