#pragma once

#include <QtGlobal>

/// Samples of the recording whose waveform is drawn. Used by one thread at a
/// time (the render task's).
class WaveWidgetDataProvider {
public:
    virtual ~WaveWidgetDataProvider() = default;
    /// The sample at `index`; 0 past the end.
    virtual qint16 sample(quint64 index) = 0;
    virtual quint64 sampleCount() = 0;
    /// Sum of |sample(i)| for i = first..last; providers that hold the
    /// samples in a buffer answer it without a call per sample.
    virtual double sumOfMagnitudes(quint64 first, quint64 last);
    /// Catches up with a recording that is still being written, so that
    /// `sampleCount()` includes what was appended; nothing otherwise.
    virtual void refresh() { }
};
