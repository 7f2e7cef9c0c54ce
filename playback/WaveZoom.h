#pragma once

/// Which stretch of a recording the waveform shows: the whole call, or a
/// zoomed window of it. Maps between samples and pixels for a view `width`
/// pixels wide. Pure value logic, so the waveform widget only asks it.
class WaveZoom {
public:
    /// The narrowest view: a tenth of a second.
    static constexpr double kMinSpan = 800;

    /// The recording's length in samples; a view that no longer fits is
    /// pulled back inside, and the whole-call view grows with it.
    void setTotal(double samples);
    double total() const { return m_total; }

    bool isWhole() const { return m_whole; }
    /// First sample shown and how many samples the view spans.
    double first() const { return m_whole ? 0 : m_first; }
    double span() const;

    /// Pixel column of `sample` (outside 0..width when off the view).
    double xOf(double sample, int width) const;
    /// Sample under pixel column `x`.
    double sampleAt(double x, int width) const;

    /// Zooms by `factor` (above 1: in) keeping the sample under `x` where
    /// it is; limited to the narrowest view and the whole call. True when
    /// the view changed.
    bool zoomAt(double factor, double x, int width);
    /// Back to the whole call.
    void reset();
    /// The playing position moved from `previous` to `sample`: when it has
    /// just left the view, pages the view to show it a tenth of the view
    /// from the left edge. A view the listener zoomed away from the marker
    /// stays where it is. True when the view changed.
    bool follow(double previous, double sample);
    bool shows(double sample) const { return sample >= first() && sample < first() + span(); }

private:
    void place(double first, double span);

    double m_total = 0;
    double m_first = 0;
    double m_span = 0;
    bool m_whole = true;
};
