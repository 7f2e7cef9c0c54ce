#pragma once

#include "WaveWidgetDataProvider.h"

#include <QByteArray>

#include <memory>

class AuConverterIODevice;
class WaveSummary;

/// Samples read from a plain-mode decoding device through a window of up to
/// one million bytes, so a column of the waveform needs no read of its own.
class AuWaveWidgetDataProvider : public WaveWidgetDataProvider {
public:
    static constexpr qint64 kWindowBytes = 1000000;

    /// Opens the device for reading.
    explicit AuWaveWidgetDataProvider(std::shared_ptr<AuConverterIODevice> device);

    qint16 sample(quint64 index) override;
    quint64 sampleCount() override;
    double sumOfMagnitudes(quint64 first, quint64 last) override;
    void refresh() override;

    /// Adds every sample it reads, in order, to `summary` (the rendering of
    /// the whole recording reads each one once).
    void fillSummary(std::shared_ptr<WaveSummary> summary) { m_filling = std::move(summary); }
    /// Answers the sums over many samples from `summary` where it already
    /// covers them, reading no audio (a zoomed view).
    void useSummary(std::shared_ptr<const WaveSummary> summary) { m_using = std::move(summary); }

private:
    bool windowHolds(quint64 byteOffset) const;
    void fillWindow(quint64 byteOffset);
    qint16 windowSample(quint64 byteOffset) const;

    std::shared_ptr<AuConverterIODevice> m_device;
    QByteArray m_window;
    quint64 m_windowStart = 0;
    bool m_valid = false;
    std::shared_ptr<WaveSummary> m_filling;
    std::shared_ptr<const WaveSummary> m_using;
};
