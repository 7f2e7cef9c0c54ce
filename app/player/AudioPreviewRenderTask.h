#pragma once

#include "Task.h"
#include "WaveColors.h"

#include <QImage>

#include <atomic>
#include <memory>

class WaveWidgetDataProvider;

/// Renders a recording's waveform on a thread of its own, strip by strip
/// (see WaveformRenderer). Change its settings only while it is not running
/// (terminate() first); the render id tells the parts of one rendering from
/// those of an abandoned one.
class AudioPreviewRenderTask : public Task {
    Q_OBJECT
public:
    explicit AudioPreviewRenderTask(const WaveColors &colors, QObject *parent = nullptr);
    ~AudioPreviewRenderTask() override;

    void setColors(const WaveColors &colors) { m_colors = colors; }
    void setSize(int totalWidth, int height);
    void setProvider(std::shared_ptr<WaveWidgetDataProvider> provider) { m_provider = std::move(provider); }
    /// The samples to draw across the width: `span` of them from `first`
    /// (0: the whole recording).
    void setView(double first, double span)
    {
        m_first = first;
        m_span = span;
    }
    /// Whether the first pass draws (see WaveformRenderer::render).
    void setPreview(bool preview) { m_preview = preview; }
    /// Starts a new rendering id; any thread may read it.
    quint64 nextRenderId() { return ++m_renderId; }
    quint64 renderId() const { return m_renderId.load(); }

Q_SIGNALS:
    /// Emitted on the pool thread; `part` is a copy the receiver may keep.
    void partRendered(qulonglong offset, QImage part, qulonglong renderId);

protected:
    void execute() override;

private:
    std::atomic<quint64> m_renderId = 0;
    WaveColors m_colors;
    int m_height = 0;
    int m_width = 0;
    double m_first = 0;
    double m_span = 0;
    bool m_preview = true;
    std::shared_ptr<WaveWidgetDataProvider> m_provider;
};
