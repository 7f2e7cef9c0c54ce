#pragma once

#include "AuConverterIODevice.h"
#include "AuFilter_FIR.h"
#include "FilterBands.h"

#include <functional>
#include <mutex>

/// The program's playback filter chain (despite the name, no test aid): one
/// FIR filter cutting every enabled band.
/// With no band enabled the audio passes untouched. `reload` may run on the
/// user-interface thread while `process` runs on the thread that pulls audio.
class TestPostprocessor : public AuConverterIODevice::Postprocessor {
public:
    using BandSource = std::function<FilterBands()>;

    /// Reads the bands from `source` at once and on every reload (the
    /// player's owner hands the settings' reader).
    explicit TestPostprocessor(BandSource source);

    void process(qint64 position, char *data, qint64 length) override;
    void reload() override;

    bool anyBandEnabled() const;

private:
    BandSource m_source;
    AuFilter_FIR m_filter;
    mutable std::mutex m_lock; // makes a reload one step for process()
    bool m_enabled = false;
};
