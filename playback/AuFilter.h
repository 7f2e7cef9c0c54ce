#pragma once

#include <QtGlobal>

class QSettings;

/// A block filter over 16-bit signed samples, applied in place.
class AuFilter {
public:
    virtual ~AuFilter() = default;
    virtual void reset() = 0;
    /// `length` is in bytes; `position` is the byte offset of the block.
    virtual void process(qint64 position, char *data, qint64 length) = 0;
    virtual void load(QSettings &source) = 0;
    virtual void save(QSettings &destination) const = 0;
};
