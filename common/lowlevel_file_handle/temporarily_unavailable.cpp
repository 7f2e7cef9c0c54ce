/*
 * Builds temporarily_unavailable errors whose nested cause is the file_error that ended the wait.
 */
#include "temporarily_unavailable.h"

namespace lowlevel_file {

const char *temporarily_unavailable::what() const noexcept
{
    return "File temporarily unavailable";
}

void throwTemporarilyUnavailable(
    int errnum, const id &fileName, const char *call, const std::source_location &where)
{
    // Throwing and catching the file_error first makes it the current exception, which
    // throw_with_nested captures as the cause.
    try {
        throwOpenFailed(errnum, fileName, call, where);
    } catch (const file_error &) {
        std::throw_with_nested(temporarily_unavailable(where));
    }
}

} // namespace lowlevel_file
