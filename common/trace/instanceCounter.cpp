/*
 * Demangles type names, falling back to the raw name on failure, and adds each signed count change
 * to the type's entry under "object_count".
 */
#include "instanceCounter.h"

#include "value_handler.h"

#include <cstdlib>
#include <cxxabi.h>

namespace trace::detail {

std::string demangle(const char* mangled)
{
    int status = 0;
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    if (status != 0 || readable == nullptr)
        return mangled;
    std::string name(readable);
    // The demangler's buffer comes from malloc, so it is freed with free.
    std::free(readable);
    return name;
}

void reportObjectCount(const char* typeName, int delta)
{
    visitor_value_handler("object_count")[typeName] += static_cast<std::int32_t>(delta);
}

} // namespace trace::detail
