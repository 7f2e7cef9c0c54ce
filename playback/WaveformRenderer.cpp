/*
 * Draws a waveform in fixed-width strips handed to a sink, in two passes. The first pass reads
 * each column's mean magnitude from the data provider into m_means and draws at full scale. The
 * second pass redraws those stored means, scaled to the loudest column. A non-measuring pass
 * therefore depends on an earlier measuring pass at the same width; otherwise its means are reset
 * to zero. The stop callback is polled once per column, and a stopped pass returns -1 without
 * sending its remaining strips.
 */
#include "WaveformRenderer.h"

#include "WaveWidgetDataProvider.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr double kFullScale = 32768.0;
constexpr double kHeadroom = 1.1;

} // namespace

WaveformRenderer::WaveformRenderer(WaveWidgetDataProvider &provider, int width, int height, double first, double span)
    : m_provider(provider)
    , m_width(std::max(width, 0))
    , m_height(std::max(height, 1))
    , m_first(std::max(first, 0.0))
    , m_span(std::max(span, 0.0))
{
}

bool WaveformRenderer::render(const Colors &colors, const PartSink &sink, const StopRequested &stop, bool preview)
{
    const PartSink measureOnly = [](quint64, const QImage &) { };
    // Without preview the first pass still measures, but its strips go to a no-op sink, so the
    // caller only receives final strips.
    const double loudest
        = pass(colors.preview, colors.background, colors.axis, kFullScale, true, preview ? sink : measureOnly, stop);
    if (loudest < 0 || stop())
        return false;
    // A silent recording keeps the full scale: a flat line, no division by 0.
    const double norm = loudest > 0 ? loudest * kHeadroom : kFullScale;
    return pass(colors.waveform, colors.background, colors.axis, norm, false, sink, stop) >= 0;
}

double WaveformRenderer::measureColumn(int column)
{
    const quint64 count = m_provider.sampleCount();
    if (count == 0)
        return 0;
    // With span 0 and 80000 samples over 800 columns, each column covers 100 samples. Column 3
    // then reads 300 to 400 inclusive, both ends clamped to the last sample, and divides by 101.
    const double perColumn = (m_span > 0 ? m_span : double(count)) / m_width;
    const quint64 last = count - 1;
    const quint64 first = std::min(quint64(m_first + column * perColumn), last);
    const quint64 end = std::min(quint64(m_first + (column + 1) * perColumn), last);
    return m_provider.sumOfMagnitudes(first, end) / double(end - first + 1);
}

double WaveformRenderer::pass(QRgb color, QRgb background, QRgb axis, double norm, bool measure,
    const PartSink &sink, const StopRequested &stop)
{
    if (measure || m_means.size() != std::size_t(m_width))
        m_means.assign(std::size_t(m_width), 0.0);
    QImage part(kPartWidth, m_height, QImage::Format_ARGB32_Premultiplied);
    part.fill(background);
    const int middle = m_height / 2;
    quint64 offset = 0;
    int x = 0;
    double loudest = 0;
    for (int column = 0; column < m_width; ++column) {
        if (stop())
            return -1;
        double &mean = m_means[std::size_t(column)];
        if (measure)
            mean = measureColumn(column);
        loudest = std::max(loudest, mean);
        const int amplitude = int(middle * mean / norm);
        {
            QPainter painter(&part);
            painter.setPen(QColor::fromRgba(color));
            painter.drawLine(x, middle - amplitude, x, middle + amplitude);
        }
        // A full strip gets the axis line drawn over its columns, is sent with its left-edge
        // offset, and is cleared for the next columns.
        if (++x == kPartWidth) {
            {
                QPainter painter(&part);
                painter.setPen(QColor::fromRgba(axis));
                painter.drawLine(0, middle, kPartWidth - 1, middle);
            }
            sink(offset, part);
            part.fill(background);
            offset += kPartWidth;
            x = 0;
        }
    }
    // The last strip is sent as it stands, however few of its columns were drawn.
    sink(offset, part);
    return loudest;
}
