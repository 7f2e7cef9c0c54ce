#pragma once

#include <QImage>
#include <QRgb>

#include <functional>
#include <vector>

class WaveWidgetDataProvider;

/// Draws a recording's waveform in strips ("parts") 11 pixels wide, left to
/// right: first a preview at full scale, then the final picture scaled to the
/// loudest column. Each column shows the mean magnitude of its samples. The
/// final pass reuses the preview's column means, so the file is read once.
/// Runs on a worker thread; touches nothing but its own images.
class WaveformRenderer {
public:
    static constexpr int kPartWidth = 11;

    struct Colors {
        QRgb preview;
        QRgb waveform;
        QRgb background;
        QRgb axis;
    };
    /// Receives each finished part and the x offset of its left edge.
    using PartSink = std::function<void(quint64 offset, const QImage &part)>;
    using StopRequested = std::function<bool()>;

    /// Draws the samples from `first` on, `span` of them (0: the whole
    /// recording), across `width` columns.
    WaveformRenderer(WaveWidgetDataProvider &provider, int width, int height, double first = 0, double span = 0);

    /// Both passes; false when `stop` cut it short (no part follows then).
    /// Without `preview` the first pass only measures: a picture redrawn
    /// in place (a recording that grew) does not flash the preview colour.
    bool render(const Colors &colors, const PartSink &sink, const StopRequested &stop, bool preview = true);

    /// One pass: reads the samples when `measure`, else draws the means of
    /// the last measuring pass. Returns the largest column mean, or -1 when
    /// stopped.
    double pass(QRgb color, QRgb background, QRgb axis, double norm, bool measure, const PartSink &sink,
        const StopRequested &stop);

    const std::vector<double> &columnMeans() const { return m_means; }

private:
    double measureColumn(int column);

    WaveWidgetDataProvider &m_provider;
    int m_width;
    int m_height;
    double m_first;
    double m_span;
    std::vector<double> m_means;
};
