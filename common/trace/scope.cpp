#include "scope.h"

#include <exception>

namespace trace {

namespace detail {
constinit thread_local const scope* t_scope = nullptr;
}

void scope::enterSlow()
{
    m_uncaughtAtEntry = std::uncaught_exceptions();
    try {
        emit("scope_enter", "%s", m_name);
    } catch (...) {
        detail::t_scope = m_enclosing;
        throw;
    }
}

void scope::exitSlow() noexcept
{
    // A handler installed after entry has no count from entry: then any
    // exception in flight counts.
    const int base = m_uncaughtAtEntry < 0 ? 0 : m_uncaughtAtEntry;
    emit("scope_exit", "%s,%d", m_name, std::uncaught_exceptions() > base ? 1 : 0);
}

} // namespace trace
