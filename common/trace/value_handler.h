#pragma once

#include "recursive_string_map.h"

#include <cstdint>
#include <string_view>

namespace trace::detail {

/// Reports named values into a tree of string keys; the key of each reported
/// value is the operator ("=" assignment, "+" addition).
class value_handler
{
public:
    virtual value_handler& operator[](std::string_view name) = 0;
    virtual value_handler& operator=(const recursive_string_map::map& m) = 0;
    virtual value_handler& operator=(std::string_view text) = 0;
    virtual value_handler& operator=(std::int64_t v) = 0;
    virtual value_handler& operator=(std::int32_t v) = 0;
    virtual value_handler& operator+=(const recursive_string_map::map& m) = 0;
    virtual value_handler& operator+=(std::string_view text) = 0;
    virtual value_handler& operator+=(std::int64_t v) = 0;
    virtual value_handler& operator+=(std::int32_t v) = 0;
    virtual ~value_handler() = default;

protected:
    value_handler() = default;
    value_handler(const value_handler&) = default;
};

/// Entry point of value tracing. On construction it emits
/// "value_visitor_new" ("%p": the address of a `recursive_string_map::visitor*`
/// that a handler may fill in), then descends into `name`. On destruction it
/// leaves every level it entered and emits "value_visitor_delete" ("%p": the
/// visitor) so the handler can release it; a listener's exception there is
/// swallowed. Use as a temporary:
/// `visitor_value_handler("object_count")["xavRecording"] += 1;`
class visitor_value_handler final : public value_handler
{
public:
    explicit visitor_value_handler(std::string_view name);
    ~visitor_value_handler() override;
    visitor_value_handler(const visitor_value_handler&) = delete;
    visitor_value_handler& operator=(const visitor_value_handler&) = delete;

    value_handler& operator[](std::string_view name) override;
    value_handler& operator=(const recursive_string_map::map& m) override;
    value_handler& operator=(std::string_view text) override;
    value_handler& operator=(std::int64_t v) override;
    value_handler& operator=(std::int32_t v) override;
    value_handler& operator+=(const recursive_string_map::map& m) override;
    value_handler& operator+=(std::string_view text) override;
    value_handler& operator+=(std::int64_t v) override;
    value_handler& operator+=(std::int32_t v) override;

    bool active() const noexcept { return m_visitor != nullptr && m_active; }
    int depth() const noexcept { return m_depth; }

private:
    template <class T>
    value_handler& report(std::string_view op, T v);
    value_handler& reportMap(std::string_view op, const recursive_string_map::map& m);

    recursive_string_map::visitor* m_visitor = nullptr;
    bool m_active = true;
    int m_depth = 0;
};

/// Replays a nested map onto a target visitor, turning each leaf (key, v)
/// into enter(key), value(op, v), leave().
class liftingVisitor final : public recursive_string_map::visitor
{
public:
    liftingVisitor(recursive_string_map::visitor& target, std::string_view op);
    bool enter(std::string_view key) override;
    void leave() override;
    void value(std::string_view key, std::int32_t v) override;
    void value(std::string_view key, std::int64_t v) override;
    void value(std::string_view key, std::string_view v) override;

private:
    template <class T>
    void lift(std::string_view key, T v);

    recursive_string_map::visitor& m_target;
    std::string_view m_op;
};

} // namespace trace::detail
