/*
 * Reports traced values to a visitor that a listener plugs in at construction. Each operator[]
 * enters one level of the tree, and each = or += reports a leaf under the key "=" or "+". Maps are
 * replayed through liftingVisitor, so every leaf gains that operator level below its own key. A
 * declined enter makes the handler inactive, and from then on every call does nothing. The
 * destructor leaves exactly the levels that were entered.
 */
#include "value_handler.h"

#include "event_handler.h"

namespace trace::detail {

visitor_value_handler::visitor_value_handler(std::string_view name)
{
    // The listener may store a visitor through this address. This has to happen before the first
    // descent, which would otherwise find the handler inactive.
    emit("value_visitor_new", "%p", static_cast<void*>(&m_visitor));
    (*this)[name];
}

// Tracing is diagnostics only: a listener that fails here must neither end
// the program nor keep the visitor from being released.
visitor_value_handler::~visitor_value_handler()
{
    if (m_visitor == nullptr)
        return;
    try {
        // m_depth counts only accepted enters, which keeps enter and leave paired: after two
        // accepted levels and a declined third, exactly two leaves follow.
        for (; m_depth > 0; --m_depth)
            m_visitor->leave();
    } catch (...) {
    }
    try {
        emit("value_visitor_delete", "%p", static_cast<void*>(m_visitor));
    } catch (...) {
    }
    m_visitor = nullptr;
}

value_handler& visitor_value_handler::operator[](std::string_view name)
{
    // Inactivity is permanent for this object, so deeper names and values are dropped rather than
    // reported at the wrong level.
    if (active()) {
        if (m_visitor->enter(name))
            ++m_depth;
        else
            m_active = false;
    }
    return *this;
}

template <class T>
value_handler& visitor_value_handler::report(std::string_view op, T v)
{
    if (active())
        m_visitor->value(op, v);
    return *this;
}

value_handler& visitor_value_handler::reportMap(std::string_view op, const recursive_string_map::map& m)
{
    if (active()) {
        liftingVisitor lifting(*m_visitor, op);
        m.visit(lifting);
    }
    return *this;
}

value_handler& visitor_value_handler::operator=(const recursive_string_map::map& m)
{
    return reportMap("=", m);
}

value_handler& visitor_value_handler::operator=(std::string_view text)
{
    return report("=", text);
}

value_handler& visitor_value_handler::operator=(std::int64_t v)
{
    return report("=", v);
}

value_handler& visitor_value_handler::operator=(std::int32_t v)
{
    return report("=", v);
}

value_handler& visitor_value_handler::operator+=(const recursive_string_map::map& m)
{
    return reportMap("+", m);
}

value_handler& visitor_value_handler::operator+=(std::string_view text)
{
    return report("+", text);
}

value_handler& visitor_value_handler::operator+=(std::int64_t v)
{
    return report("+", v);
}

value_handler& visitor_value_handler::operator+=(std::int32_t v)
{
    return report("+", v);
}

liftingVisitor::liftingVisitor(recursive_string_map::visitor& target, std::string_view op)
    : m_target(target)
    , m_op(op)
{
}

bool liftingVisitor::enter(std::string_view key)
{
    return m_target.enter(key);
}

void liftingVisitor::leave()
{
    m_target.leave();
}

template <class T>
void liftingVisitor::lift(std::string_view key, T v)
{
    // For op "+" and leaf (count, 1), the target sees enter("count"), value("+", 1), leave();
    // nothing at all if it declines "count".
    if (m_target.enter(key)) {
        m_target.value(m_op, v);
        m_target.leave();
    }
}

void liftingVisitor::value(std::string_view key, std::int32_t v)
{
    lift(key, v);
}

void liftingVisitor::value(std::string_view key, std::int64_t v)
{
    lift(key, v);
}

void liftingVisitor::value(std::string_view key, std::string_view v)
{
    lift(key, v);
}

} // namespace trace::detail
