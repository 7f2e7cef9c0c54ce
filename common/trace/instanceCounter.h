#pragma once

#include "event_handler.h"

#include <string>
#include <typeinfo>

namespace trace {

namespace detail {
std::string demangle(const char* mangled);
void reportObjectCount(const char* typeName, int delta);
}

/// Readable name of T ("lowlevel_file::handle_lock"), computed once per type.
template <class T>
const char* typeName()
{
    static const std::string name = detail::demangle(typeid(T).name());
    return name.c_str();
}

/// Embed as a member of T: reports +1 under "object_count" then T's type name
/// when a T is constructed (copied and moved ones too) and -1 when it is
/// destroyed. With no handler installed it costs one thread-local load and a
/// branch; the type name is only worked out when someone listens.
template <class T>
class instanceCounter
{
public:
    instanceCounter() noexcept { report(1); }
    instanceCounter(const instanceCounter&) noexcept { report(1); }
    instanceCounter& operator=(const instanceCounter&) noexcept { return *this; }
    ~instanceCounter() { report(-1); }

private:
    static void report(int delta) noexcept
    {
        if (currentHandlers() == nullptr) [[likely]]
            return;
        try {
            detail::reportObjectCount(typeName<T>(), delta);
        } catch (...) {
            // Counting is diagnostics only; it never fails the counted object.
        }
    }
};

} // namespace trace
