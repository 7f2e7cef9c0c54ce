/*
 * Accepts every path and record and needs no record content, so nothing is filtered out.
 */
#include "NullRecordingsFilter.h"

bool NullRecordingsFilter::acceptPath(const std::string &, bool) const
{
    return true;
}

bool NullRecordingsFilter::needsRecordContent() const
{
    return false;
}

bool NullRecordingsFilter::accept(const RecordingInfoPtr &, const std::string &) const
{
    return true;
}
