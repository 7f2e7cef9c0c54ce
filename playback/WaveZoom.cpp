/*
 * Tracks which stretch of a recording the waveform shows and converts between samples and pixel
 * columns. The view is either the whole-call flag or a first sample and span. Each zoom, page turn
 * and length change goes through place, which clamps the window inside the recording or falls back
 * to the whole view.
 */
#include "WaveZoom.h"

#include <algorithm>

namespace {

// Where a followed marker lands after a page turn: a little room behind it.
constexpr double kFollowLead = 0.1;

} // namespace

void WaveZoom::setTotal(double samples)
{
    // A negative length counts as 0; a zoomed view is placed again so it still fits, or becomes
    // whole when the recording is now no longer than the span.
    m_total = std::max(samples, 0.0);
    if (!m_whole)
        place(m_first, m_span);
}

double WaveZoom::span() const
{
    return m_whole ? m_total : m_span;
}

double WaveZoom::xOf(double sample, int width) const
{
    const double s = span();
    return s > 0 ? (sample - first()) / s * width : 0;
}

double WaveZoom::sampleAt(double x, int width) const
{
    return width > 0 ? first() + x / width * span() : first();
}

bool WaveZoom::zoomAt(double factor, double x, int width)
{
    if (m_total <= 0 || width <= 0 || factor <= 0)
        return false;
    const double oldFirst = first();
    const double oldSpan = span();
    const double anchor = sampleAt(x, width);
    // Example: total 80000, whole view, width 800, factor 2 at x 200. The anchor is sample 20000
    // and the new span 40000, so first becomes 20000 - 0.25 * 40000 = 10000. The lower bound
    // min(kMinSpan, m_total) keeps the clamp range valid for recordings shorter than kMinSpan.
    const double newSpan = std::clamp(oldSpan / factor, std::min(kMinSpan, m_total), m_total);
    if (newSpan >= m_total) {
        const bool changed = !m_whole;
        reset();
        return changed;
    }
    m_whole = false;
    place(anchor - x / width * newSpan, newSpan);
    return m_first != oldFirst || m_span != oldSpan;
}

void WaveZoom::reset()
{
    m_whole = true;
    m_first = 0;
    m_span = 0;
}

bool WaveZoom::follow(double previous, double sample)
{
    // Pages only when the marker was visible and has just left; a view the marker was already
    // outside of is left alone.
    if (m_whole || !shows(previous) || shows(sample))
        return false;
    const double before = m_first;
    // With span 8000 and sample 20000, first becomes 19200, so the marker sits 800 samples inside
    // the left edge.
    place(sample - kFollowLead * m_span, m_span);
    return m_first != before;
}

void WaveZoom::place(double first, double span)
{
    if (span >= m_total) {
        reset();
        return;
    }
    m_span = span;
    // The upper bound m_total - span keeps the window's end at or before the recording's end.
    m_first = std::clamp(first, 0.0, m_total - span);
}
