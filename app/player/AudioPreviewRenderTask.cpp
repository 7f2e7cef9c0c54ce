/*
 * Runs one waveform rendering on a thread of its own. execute() reads the render id once,
 * refreshes the data provider and passes each strip WaveformRenderer produces to partRendered,
 * tagged with that id. It stops once terminate() has been requested.
 */
#include "AudioPreviewRenderTask.h"

#include "WaveWidgetDataProvider.h"
#include "WaveformRenderer.h"

AudioPreviewRenderTask::AudioPreviewRenderTask(const WaveColors &colors, QObject *parent)
    : Task(parent, Runner::OwnThread)
    , m_colors(colors)
{
}

AudioPreviewRenderTask::~AudioPreviewRenderTask()
{
    // Stops a running rendering before the members it reads are destroyed.
    terminate();
}

void AudioPreviewRenderTask::setSize(int totalWidth, int height)
{
    m_width = totalWidth;
    m_height = height;
}

void AudioPreviewRenderTask::execute()
{
    if (!m_provider)
        return;
    // Read once, so every part of this run carries the same id even if nextRenderId() is called
    // meanwhile.
    const quint64 id = renderId();
    const WaveformRenderer::Colors colors { m_colors[WaveColors::Preview].rgba(), m_colors[WaveColors::Waveform].rgba(),
        m_colors[WaveColors::Background].rgba(), m_colors[WaveColors::Axis].rgba() };
    m_provider->refresh();
    WaveformRenderer renderer(*m_provider, m_width, m_height, m_first, m_span);
    renderer.render(
        colors, [&](quint64 offset, const QImage &part) { Q_EMIT partRendered(offset, part, id); },
        [this] { return terminateRequested(); }, m_preview);
}
