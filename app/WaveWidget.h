#pragma once

#include "RecordingInfo.h"
#include "WaveColors.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <memory>

class AudioPreviewRenderTask;

/// The current recording's waveform under a time scale, with the playback
/// position as a marker. It is the player's position slider: pressing or
/// dragging the left button emits the byte position under the pointer.
/// The waveform is computed once per recording at screen width on a thread
/// of the render task's own and only scaled when painted.
class WaveWidget : public QWidget {
    Q_OBJECT
public:
    explicit WaveWidget(QWidget *parent = nullptr, const WaveColors &colors = WaveColors());
    ~WaveWidget() override;

    /// Starts rendering `recording` (an empty one clears the view). Throws
    /// when the file cannot be opened; the view is then empty.
    void setRecording(RecordingInfoPtr recording);
    RecordingInfoPtr recording() const { return m_recording; }

    void setPosition(int bytes);
    int position() const { return int(m_position); }
    void setTotal(quint32 bytes) { m_total = bytes; }
    quint32 total() const { return m_total; }

    void setColors(const WaveColors &colors);
    const WaveColors &colors() const { return m_colors; }
    /// The rendered waveform at screen width (for tests and screenshots).
    const QPixmap &waveform() const { return m_pixmap; }

Q_SIGNALS:
    void sliderMoved(int pos);

public Q_SLOTS:
    void partRendered(qulonglong part_offset, QImage part, qulonglong render_id);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void resetPixmap();
    void startRendering();
    void paintTimeScale(QPainter &painter, double seconds);
    void paintMarker(QPainter &painter);
    void emitPositionAt(double x);

    WaveColors m_colors;
    quint32 m_position = 0;
    quint32 m_total = 0;
    QPixmap m_pixmap;
    std::shared_ptr<AudioPreviewRenderTask> m_task;
    RecordingInfoPtr m_recording;
};
