/*
 * Maps each colour role to the pair of settings functions that read and write it. readWaveColors
 * starts from the view's initial colours and overwrites each listed role with its stored RGBA
 * value. saveWaveColors writes each listed role back as an RGBA word.
 */
#include "WaveColors.h"

#include "ProgramSettings.h"

namespace {

struct ColorSetting {
    WaveColors::Role role;
    quint32 (*read)();
    void (*save)(quint32);
};

namespace P = Settings::Preferences;

// Entries are looked up by role, not by position, so their order here does not matter.
const ColorSetting kSettings[] = {
    { WaveColors::Preview, P::readWavePreviewColor, P::saveWavePreviewColor },
    { WaveColors::Waveform, P::readWaveWaveformColor, P::saveWaveWaveformColor },
    { WaveColors::Background, P::readWaveBackColor, P::saveWaveBackColor },
    { WaveColors::Axis, P::readWaveAxisColor, P::saveWaveAxisColor },
    { WaveColors::Ticks, P::readWaveTicksColor, P::saveWaveTicksColor },
    { WaveColors::Timeline, P::readWaveTimelineColor, P::saveWaveTimelineColor },
    { WaveColors::TimelineBack, P::readWaveTimelineBackColor, P::saveWaveTimelineBackColor },
    { WaveColors::PositionMarker, P::readWavePositionMarkerColor, P::saveWavePositionMarkerColor },
};

} // namespace

// The initial colours are in Role order: the position of each QColor in the list must match its
// enumerator.
WaveColors::WaveColors()
    : colors { QColor(0x00, 0x80, 0x00), QColor(0x00, 0xff, 0x00), QColor(0x00, 0x00, 0x00),
        QColor(0x80, 0x80, 0x80), QColor(0xc0, 0xc0, 0xc0), QColor(0xff, 0xff, 0xff), QColor(64, 64, 64),
        QColor(0xff, 0x00, 0x00) }
{
}

WaveColors readWaveColors()
{
    WaveColors colors;
    for (const ColorSetting &s : kSettings)
        colors[s.role] = QColor::fromRgba(s.read());
    return colors;
}

void saveWaveColors(const WaveColors &colors)
{
    for (const ColorSetting &s : kSettings)
        s.save(colors[s.role].rgba());
}
