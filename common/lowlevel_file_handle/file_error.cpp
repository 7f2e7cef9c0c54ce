/*
 * Constructs file_error and throws it for failed opens; each error carries errno, the file name,
 * the failing call and the source location.
 */
#include "file_error.h"

namespace lowlevel_file {

// errnum is stored in the system category, so code().value() gives back the errno.
file_error::file_error(
    int errnum, const char *text, const id &fileName, const char *call, const std::source_location &where)
    : std::system_error(errnum, std::system_category(), text)
    , m_fileName(std::make_shared<const id>(fileName))
    , m_call(call)
    , m_where(where)
{
}

void throwOpenFailed(int errnum, const id &fileName, const char *call, const std::source_location &where)
{
    throw file_error(errnum, kOpenFailed, fileName, call, where);
}

} // namespace lowlevel_file
