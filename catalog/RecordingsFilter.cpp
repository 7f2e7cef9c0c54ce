/*
 * The base answers false to isValid and has a defaulted destructor.
 */
#include "RecordingsFilter.h"

bool RecordingsFilter::isValid() const
{
    return false;
}

RecordingsFilter::~RecordingsFilter() = default;
