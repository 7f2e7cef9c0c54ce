/*
 * A string-keyed tree whose entries hold either a leaf (a 32-bit integer, a 64-bit integer or a
 * string) or an owned sub-map. Copies are deep, child() makes sub-maps on demand, and visit()
 * reports leaves through the visitor's value() and wraps each sub-map in enter() and leave().
 */
#include "recursive_string_map.h"

namespace recursive_string_map {

visitor::~visitor() = default;

// Delegates to operator= for its deep copy of every sub-map.
map::map(const map& other)
{
    *this = other;
}

map& map::operator=(const map& other)
{
    if (this == &other)
        return *this;
    // Built apart and moved in at the end, so an exception during the deep copy leaves this map
    // unchanged.
    decltype(m_entries) copy;
    for (const auto& [key, e] : other.m_entries) {
        if (const auto* sub = std::get_if<std::unique_ptr<map>>(&e))
            copy.emplace(key, std::make_unique<map>(**sub));
        else
            copy.emplace(key, std::get<leaf>(e));
    }
    m_entries = std::move(copy);
    return *this;
}

map::~map() = default;

void map::set(const std::string& key, std::int32_t v)
{
    // insert_or_assign replaces whatever the key held, including a whole sub-map.
    m_entries.insert_or_assign(key, leaf(v));
}

void map::set(const std::string& key, std::int64_t v)
{
    m_entries.insert_or_assign(key, leaf(v));
}

void map::set(const std::string& key, std::string v)
{
    m_entries.insert_or_assign(key, leaf(std::move(v)));
}

map& map::child(const std::string& key)
{
    auto& e = m_entries[key];
    auto* sub = std::get_if<std::unique_ptr<map>>(&e);
    // A key that held a leaf or a null sub-map gets a new empty map; an existing sub-map is
    // returned unchanged, so repeated calls reach the same child.
    if (sub == nullptr || !*sub) {
        e = std::make_unique<map>();
        sub = std::get_if<std::unique_ptr<map>>(&e);
    }
    return **sub;
}

const map::leaf* map::findValue(const std::string& key) const
{
    auto it = m_entries.find(key);
    // Null both for a missing key and for a key that holds a sub-map.
    return it == m_entries.end() ? nullptr : std::get_if<leaf>(&it->second);
}

const map* map::findChild(const std::string& key) const
{
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return nullptr;
    const auto* sub = std::get_if<std::unique_ptr<map>>(&it->second);
    // Null both for a missing key and for a key that holds a leaf.
    return sub != nullptr ? sub->get() : nullptr;
}

void map::visit(visitor& v) const
{
    for (const auto& [key, e] : m_entries) {
        if (const auto* sub = std::get_if<std::unique_ptr<map>>(&e)) {
            // When enter() returns false the sub-map is skipped and leave() is not called.
            if (v.enter(key)) {
                (*sub)->visit(v);
                v.leave();
            }
            continue;
        }
        // A named copy of the binding: lambdas may not capture structured
        // bindings before clang 16 (the fuzz build's compiler).
        const std::string& name = key;
        std::visit(
            [&](const auto& x) {
                // Strings are passed as string_view; the integer types go to the visitor's value()
                // overload for that type.
                if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::string>)
                    v.value(name, std::string_view(x));
                else
                    v.value(name, x);
            },
            std::get<leaf>(e));
    }
}

} // namespace recursive_string_map
