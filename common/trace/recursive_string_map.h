#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace recursive_string_map {

/// Walks a string-keyed tree: inner nodes are entered and left, leaves are
/// reported as values.
class visitor
{
public:
    virtual ~visitor();
    /// false: not interested in what lies under `key` (no value, no leave).
    virtual bool enter(std::string_view key) = 0;
    virtual void leave() = 0;
    virtual void value(std::string_view key, std::int32_t v) = 0;
    virtual void value(std::string_view key, std::int64_t v) = 0;
    virtual void value(std::string_view key, std::string_view v) = 0;
};

/// A string-keyed tree whose leaves are 32-bit integers, 64-bit integers or
/// texts. A key holds either a leaf or a nested map.
class map
{
public:
    using leaf = std::variant<std::int32_t, std::int64_t, std::string>;

    map() = default;
    map(const map& other);
    map& operator=(const map& other);
    map(map&&) noexcept = default;
    map& operator=(map&&) noexcept = default;
    ~map();

    void set(const std::string& key, std::int32_t v);
    void set(const std::string& key, std::int64_t v);
    void set(const std::string& key, std::string v);
    /// The nested map under `key`, created (replacing a leaf) when missing.
    map& child(const std::string& key);

    const leaf* findValue(const std::string& key) const;
    const map* findChild(const std::string& key) const;
    bool empty() const noexcept { return m_entries.empty(); }
    std::size_t size() const noexcept { return m_entries.size(); }

    /// Reports the tree in key order; subtrees the visitor declines are skipped.
    void visit(visitor& v) const;

private:
    using entry = std::variant<leaf, std::unique_ptr<map>>;
    std::map<std::string, entry, std::less<>> m_entries;
};

} // namespace recursive_string_map
