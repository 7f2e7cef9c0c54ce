#pragma once

#include "RecordingInfo.h"
#include "WaveColors.h"
#include "WaveZoom.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <memory>

class AudioPreviewRenderTask;
class AuWaveWidgetDataProvider;
class WaveSummary;

/// The current recording's waveform under a time scale, with the playback
/// position as a marker. It is the player's position slider: pressing or
/// dragging the left button emits the byte position under the pointer.
/// The waveform is computed once per recording at screen width on a thread
/// of the render task's own and only scaled when painted.
///
/// The view zooms around the pointer (wheel, or zoomIn/zoomOut) and back to
/// the whole call (zoomWhole); a zoomed view is drawn at the widget's width
/// by a second render task, showing the stretched overview until its parts
/// come, and pages along when the playing marker leaves it. The time under
/// the pointer shows beside it. A recording the logger is still writing
/// (setLive) is redrawn as it grows.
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
    void setTotal(quint32 bytes);
    quint32 total() const { return m_total; }
    /// The recording grows while the logger writes it: the time scale
    /// follows the total, and the picture is redrawn as the total grows.
    void setLive(bool live);

    /// The stretch of the recording shown (in samples).
    const WaveZoom &zoom() const { return m_zoom; }
    /// The zoomed picture at the widget's width (for tests).
    const QPixmap &detail() const { return m_detail; }

    void setColors(const WaveColors &colors);
    const WaveColors &colors() const { return m_colors; }
    /// The rendered waveform at screen width (for tests and screenshots).
    const QPixmap &waveform() const { return m_pixmap; }

Q_SIGNALS:
    void sliderMoved(int pos);

public Q_SLOTS:
    void partRendered(qulonglong part_offset, QImage part, qulonglong render_id);
    void zoomIn();
    void zoomOut();
    void zoomWhole();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void resetPixmap();
    void startRendering(bool preview = true);
    void startDetailRendering(bool standIn = true);
    void zoomBy(double factor);
    void detailPartRendered(qulonglong offset, const QImage &part, qulonglong renderId);
    double seconds() const;
    QRect waveRect() const;
    void paintTimeScale(QPainter &painter, double first, double seconds);
    void paintMarker(QPainter &painter);
    void paintPointerTime(QPainter &painter);
    void emitPositionAt(double x);

    WaveColors m_colors;
    quint32 m_position = 0;
    quint32 m_total = 0;
    QPixmap m_pixmap;
    std::shared_ptr<AudioPreviewRenderTask> m_task;
    RecordingInfoPtr m_recording;
    WaveZoom m_zoom;
    QPixmap m_detail;
    std::shared_ptr<AudioPreviewRenderTask> m_detailTask;
    std::shared_ptr<AuWaveWidgetDataProvider> m_detailProvider; ///< kept across views of one recording
    /// Filled by the whole-recording rendering, read by the zoomed ones.
    std::shared_ptr<WaveSummary> m_summary;
    bool m_live = false;
    quint32 m_renderedTotal = 0; ///< the total when a live picture was last redrawn
    int m_pointerX = -1; ///< -1 while the pointer is elsewhere
};
