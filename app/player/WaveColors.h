#pragma once

#include <QColor>

#include <array>

/// The eight colours of the waveform view.
struct WaveColors {
    enum Role {
        Preview, ///< first pass of the waveform
        Waveform, ///< final pass
        Background,
        Axis, ///< zero axis and outline of the time strip
        Ticks,
        Timeline, ///< time labels
        TimelineBack, ///< fill of the time strip
        PositionMarker,
        RoleCount
    };

    /// The view's own initial colours.
    WaveColors();

    QColor &operator[](Role role) { return colors[std::size_t(role)]; }
    const QColor &operator[](Role role) const { return colors[std::size_t(role)]; }
    bool operator==(const WaveColors &) const = default;

    std::array<QColor, RoleCount> colors;
};

/// The colours from the settings (group "Preferences"). User-interface thread.
WaveColors readWaveColors();
void saveWaveColors(const WaveColors &colors);
