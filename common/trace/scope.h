#pragma once

#include "event_handler.h"

#include <source_location>

namespace trace {

class scope;

namespace detail {
extern constinit thread_local const scope* t_scope TESSMAR_TRACE_SLOT;
}

/// A named region of code on the calling thread's scope stack; reports
/// "scope_enter" ("%s": name) and "scope_exit" ("%s,%d": name, 1 when left
/// by an exception) to the thread's handlers. Stack objects only. A handler
/// that throws on exit ends the program.
class scope
{
public:
    scope(const std::source_location& location, const char* name)
        : m_enclosing(detail::t_scope)
        , m_location(location)
        , m_name(name)
    {
        detail::t_scope = this;
        if (currentHandlers() != nullptr) [[unlikely]]
            enterSlow();
    }

    explicit scope(const char* name, const std::source_location& location = std::source_location::current())
        : scope(location, name)
    {
    }

    ~scope()
    {
        if (currentHandlers() != nullptr) [[unlikely]]
            exitSlow();
        detail::t_scope = m_enclosing;
    }

    scope(const scope&) = delete;
    scope& operator=(const scope&) = delete;

    /// The calling thread's innermost open scope, or none.
    static const scope* current() noexcept { return detail::t_scope; }

    const scope* enclosing() const noexcept { return m_enclosing; }
    const char* name() const noexcept { return m_name; }
    const char* file() const noexcept { return m_location.file_name(); }
    unsigned line() const noexcept { return m_location.line(); }
    const char* function() const noexcept { return m_location.function_name(); }

private:
    void enterSlow();
    void exitSlow() noexcept;

    const scope* m_enclosing;
    std::source_location m_location;
    const char* m_name;
    int m_uncaughtAtEntry = -1;
};

} // namespace trace
