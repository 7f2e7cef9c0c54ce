#pragma once

#include "RecordingInfo.h"

#include <QStringList>

/// Turns records into rows of texts, with a header row naming the columns.
class RecordingAdapter {
public:
    virtual QStringList header() const = 0;
    virtual QStringList row(const RecordingInfo &record) const = 0;
    virtual ~RecordingAdapter() = default;
};
