/*
 * Draws a recording's waveform under a time strip and also serves as the player's position slider.
 * One task renders the whole recording once at screen width into m_pixmap. When the view is
 * zoomed, a second task renders the visible stretch at widget width into m_detail. Both tasks send
 * their parts back through queued signals, and a part is dropped unless its render id is the
 * current one. WaveZoom holds the shown sample range. Byte positions, samples, seconds and pixels
 * are converted through the fixed sample rate and sample size.
 */
#include "WaveWidget.h"

#include "AudioPreviewRenderTask.h"
#include "AuConverterIODevice.h"
#include "AuWaveWidgetDataProvider.h"
#include "WaveSummary.h"

#include <QDebug>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTime>
#include <QWheelEvent>

#include <cmath>

namespace {

struct TickLevel {
    double seconds;
    int penWidth;
};

// Tick intervals in seconds, finest first. A level is drawn only when its ticks are more than
// kMinTickSpacing pixels apart, and each drawn level gets longer ticks than the one before. With
// 800 px over 60 s, 0.1 s gives 1.3 px (skipped) and 1 s gives 13.3 px (drawn).
constexpr TickLevel kTickLevels[] = { { 0.1, 1 }, { 1, 1 }, { 5, 1 }, { 10, 1 }, { 15, 2 }, { 30, 2 }, { 60, 2 }, { 600, 2 } };
// Label intervals in seconds, tried finest first. kLastLabelUnit is the fallback when none of them
// leaves room for a label.
constexpr double kLabelUnits[] = { 1, 5, 10, 15, 30, 60 };
constexpr double kLastLabelUnit = 600;
constexpr int kMinTickSpacing = 10;
// One second is kSampleRate * kBytesPerSample = 16000 bytes, so kLiveRedrawBytes is two seconds of
// sound.
constexpr double kSampleRate = 8000;
constexpr double kBytesPerSample = 2;
// One notch of the wheel zooms by this much; a key press by twice as much.
constexpr double kWheelStep = 1.5;
constexpr double kKeyStep = 2;
// A live recording's picture is redrawn each time it grew by this much.
constexpr quint32 kLiveRedrawBytes = 2 * 16000;

/// "m:ss.d", with hours in front from one hour on.
QString pointerTime(double seconds)
{
    // Negative times show as zero, and the value is truncated to tenths. 75.4 s gives whole 75 and
    // "1:15.4". 3725.3 s pads the minutes to two digits, "02:05.3", and then prepends "1:".
    const qint64 tenths = qint64(std::max(seconds, 0.0) * 10);
    const qint64 whole = tenths / 10;
    QString text = QStringLiteral("%1:%2.%3")
                       .arg(whole / 60 % 60, whole >= 3600 ? 2 : 1, 10, QLatin1Char('0'))
                       .arg(whole % 60, 2, 10, QLatin1Char('0'))
                       .arg(tenths % 10);
    if (whole >= 3600)
        text.prepend(QStringLiteral("%1:").arg(whole / 3600));
    return text;
}

int screenWidth()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen, the picture is 1920 pixels wide.
    return screen ? screen->geometry().width() : 1920;
}

} // namespace

WaveWidget::WaveWidget(QWidget *parent, const WaveColors &colors)
    : QWidget(parent)
    , m_colors(colors)
    , m_task(std::make_shared<AudioPreviewRenderTask>(colors))
    , m_detailTask(std::make_shared<AudioPreviewRenderTask>(colors))
{
    // The tasks emit from their own thread, so parts are queued into this thread before they touch
    // the pixmaps. The detail task's parts reach detailPartRendered the same way.
    connect(m_task.get(), &AudioPreviewRenderTask::partRendered, this, &WaveWidget::partRendered, Qt::QueuedConnection);
    connect(
        m_detailTask.get(), &AudioPreviewRenderTask::partRendered, this,
        [this](qulonglong offset, const QImage &part, qulonglong id) { detailPartRendered(offset, part, id); },
        Qt::QueuedConnection);
    resetPixmap();
    setMouseTracking(true);
}

WaveWidget::~WaveWidget()
{
    // Both tasks are stopped before the members they send parts to are destroyed.
    m_detailTask->terminate();
    m_task->terminate();
}

void WaveWidget::resetPixmap()
{
    // The height is kept at 1 or more, because a pixmap with a zero side is null.
    m_pixmap = QPixmap(screenWidth(), std::max(height(), 1));
    m_pixmap.fill(m_colors[WaveColors::Background]);
}

void WaveWidget::setRecording(RecordingInfoPtr recording)
{
    // The detail task is stopped before its provider, summary and picture are dropped. The zoom
    // then returns to the whole recording.
    m_detailTask->terminate();
    m_detailProvider.reset();
    m_summary.reset();
    m_detail = QPixmap();
    m_zoom.reset();
    m_renderedTotal = 0;
    m_live = false; // until the player says it follows a logger
    m_recording = std::move(recording);
    if (!m_recording) {
        // With no recording, the view is cleared to black, not to the background colour.
        m_pixmap.fill(Qt::black);
        update();
        return;
    }
    startRendering();
}

void WaveWidget::startRendering(bool preview)
{
    // Stopping first lets the size, preview flag and provider change while no pass is running.
    m_task->terminate();
    // With preview true, rendering starts over with a blank pixmap, a new provider and a new
    // summary. With false, the provider is reused and new parts are drawn over the old picture, as
    // live and final redraws need.
    if (preview) {
        resetPixmap();
        update();
    }
    m_task->setSize(m_pixmap.width(), m_pixmap.height());
    m_task->setPreview(preview);
    if (preview) {
        auto device = std::make_shared<AuConverterIODevice>(m_recording->path, nullptr, false);
        auto provider = std::make_shared<AuWaveWidgetDataProvider>(std::move(device));
        // A recording that grows has no fixed blocks to summarize.
        m_summary.reset();
        // Only a finished recording gets a summary; m_summary stays empty while the recording is
        // being written.
        if (!m_recording->inProgress) {
            m_summary = std::make_shared<WaveSummary>(provider->sampleCount());
            provider->fillSummary(m_summary);
        }
        m_task->setProvider(std::move(provider));
    }
    // A new render id makes partRendered drop any parts still queued from the previous pass.
    m_task->nextRenderId();
    m_task->start();
}

void WaveWidget::startDetailRendering(bool standIn)
{
    m_detailTask->terminate();
    // A whole view, or no recording, needs no detail picture. Clearing m_detail makes paintEvent
    // fall back to m_pixmap.
    if (m_zoom.isWhole() || !m_recording) {
        m_detail = QPixmap();
        update();
        return;
    }
    const QSize size(std::max(width(), 1), std::max(waveRect().height(), 1));
    // Example: a 1920 px overview of 960000 samples gives 0.002 px per sample. A view starting at
    // sample 480000 and spanning 96000 samples therefore copies overview x 960 to 1152, stretched
    // to the widget's width.
    if (standIn || m_detail.size() != size) {
        // The overview's stretch of the view stands in until the parts come.
        m_detail = QPixmap(size);
        m_detail.fill(m_colors[WaveColors::Background]);
        const double perSample = m_pixmap.width() / std::max(m_zoom.total(), 1.0);
        QPainter painter(&m_detail);
        painter.drawPixmap(QRectF(QPointF(0, 0), QSizeF(size)), m_pixmap,
            QRectF(m_zoom.first() * perSample, 0, m_zoom.span() * perSample, m_pixmap.height()));
    }
    update();
    // The detail provider is opened once per recording and reused for every later view.
    if (!m_detailProvider) {
        try {
            auto device = std::make_shared<AuConverterIODevice>(m_recording->path, nullptr, false);
            m_detailProvider = std::make_shared<AuWaveWidgetDataProvider>(std::move(device));
        } catch (const std::exception &e) {
            qWarning() << "zoomed waveform of" << m_recording->path << e.what();
            return; // the stretched overview stays
        }
    }
    m_detailTask->setSize(size.width(), size.height());
    m_detailTask->setView(m_zoom.first(), m_zoom.span());
    // The stretched overview already stands in for the preview.
    m_detailTask->setPreview(false);
    // The zoomed pass reads the whole-recording summary, which is empty while the recording is in
    // progress.
    m_detailProvider->useSummary(m_summary);
    m_detailTask->setProvider(m_detailProvider);
    m_detailTask->nextRenderId();
    m_detailTask->start();
}

void WaveWidget::setPosition(int bytes)
{
    // The old position, in samples, is taken before it is overwritten so the zoom can compare it
    // with the new one. A true result from follow starts a new detail pass.
    const double previous = m_position / kBytesPerSample;
    m_position = quint32(bytes);
    if (m_zoom.follow(previous, m_position / kBytesPerSample))
        startDetailRendering();
    update();
}

void WaveWidget::setTotal(quint32 bytes)
{
    // A repeated total changes nothing and is skipped.
    if (bytes == m_total)
        return;
    m_total = bytes;
    m_zoom.setTotal(m_total / kBytesPerSample);
    // While live, the picture is redrawn only after the total has grown by kLiveRedrawBytes since
    // the last redraw. With m_renderedTotal at 0, totals below 32000 only move the time scale;
    // 32000 redraws, and the next redraw waits for 64000.
    if (m_live && m_recording && m_total >= m_renderedTotal + kLiveRedrawBytes) {
        m_renderedTotal = m_total;
        startRendering(false);
        startDetailRendering(false);
    }
}

void WaveWidget::setLive(bool live)
{
    // Only the switch from live to not live triggers the final in-place redraw; switching live on
    // draws nothing.
    const bool ended = m_live && !live;
    m_live = live;
    if (ended && m_recording) {
        // The logger's last words: one more drawing, in place.
        startRendering(false);
        startDetailRendering(false);
    }
}

void WaveWidget::setColors(const WaveColors &colors)
{
    if (colors == m_colors)
        return;
    // Both tasks are stopped before their colours change, then restarted from a fresh pixmap.
    m_task->terminate();
    m_detailTask->terminate();
    m_colors = colors;
    m_task->setColors(colors);
    m_detailTask->setColors(colors);
    if (m_recording) {
        startRendering();
        startDetailRendering();
    }
    update();
}

void WaveWidget::partRendered(qulonglong part_offset, QImage part, qulonglong render_id)
{
    if (render_id != m_task->renderId())
        return; // a part of an abandoned rendering, still queued
    QPainter painter(&m_pixmap);
    painter.drawImage(int(part_offset), 0, part);
    painter.end();
    update();
}

void WaveWidget::detailPartRendered(qulonglong offset, const QImage &part, qulonglong renderId)
{
    // Parts that arrive after the view returned to whole, when m_detail is null, are dropped as
    // well.
    if (renderId != m_detailTask->renderId() || m_detail.isNull())
        return;
    QPainter painter(&m_detail);
    painter.drawImage(int(offset), 0, part);
    painter.end();
    update();
}

void WaveWidget::zoomIn()
{
    zoomBy(kKeyStep);
}

void WaveWidget::zoomOut()
{
    zoomBy(1 / kKeyStep);
}

void WaveWidget::zoomWhole()
{
    if (m_zoom.isWhole())
        return;
    m_zoom.reset();
    startDetailRendering();
}

void WaveWidget::zoomBy(double factor)
{
    // Around the pointer when it is over the view, else around the marker
    // when it shows, else around the middle.
    double x = width() / 2.0;
    if (m_pointerX >= 0)
        x = m_pointerX;
    else if (m_zoom.shows(m_position / kBytesPerSample))
        x = m_zoom.xOf(m_position / kBytesPerSample, width());
    if (m_zoom.zoomAt(factor, x, width()))
        startDetailRendering();
}

double WaveWidget::seconds() const
{
    // Negative lengths count as zero. While live, the scale covers the larger of the stored length
    // and the bytes received at 16000 per second; for example, 48000 bytes give 3 s.
    const double length = double(std::max<qint64>(m_recording ? m_recording->length : 0, 0));
    return m_live ? std::max(length, m_total / (kBytesPerSample * kSampleRate)) : length;
}

QRect WaveWidget::waveRect() const
{
    // The top band, one font height tall, holds the time strip, and the waveform fills the rest.
    const int lineHeight = fontMetrics().height();
    return QRect(0, lineHeight, width(), height() - lineHeight);
}

void WaveWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::LosslessImageRendering);
    // The detail picture is used only when the view is zoomed and the picture exists; otherwise
    // the overview is scaled into the wave area.
    const bool zoomed = !m_zoom.isWhole() && !m_detail.isNull();
    painter.drawPixmap(waveRect(), zoomed ? m_detail : m_pixmap);
    // Ticks, the marker and the text are drawn without antialiasing.
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (!m_recording)
        return;
    // When zoomed, the scale covers the shown samples converted to seconds. When whole, it runs
    // from zero to seconds().
    if (zoomed)
        paintTimeScale(painter, m_zoom.first() / kSampleRate, m_zoom.span() / kSampleRate);
    else
        paintTimeScale(painter, 0, seconds());
    if (m_total != 0)
        paintMarker(painter);
    paintPointerTime(painter);
}

void WaveWidget::paintTimeScale(QPainter &painter, double first, double seconds)
{
    const int w = width();
    const int h = height();
    const int f = fontMetrics().height();
    painter.setPen(m_colors[WaveColors::Axis]);
    painter.setBrush(m_colors[WaveColors::TimelineBack]);
    // The rectangle starts one pixel outside the left, top and right edges, so only its lower
    // border shows.
    painter.drawRect(-1, -1, w + 2, f);
    if (seconds <= 0)
        return;
    const double end = first + seconds;
    // A tick's x is e * spacing - shift, which equals (e * level - first) * w / seconds. The loop
    // starts at the first multiple of the level after first and stops before end.
    const double shift = first * w / seconds; // pixels left of the view

    int tickLength = h / 15;
    for (const TickLevel &level : kTickLevels) {
        const double spacing = w / (seconds / level.seconds);
        if (spacing <= kMinTickSpacing)
            continue;
        painter.setPen(QPen(m_colors[WaveColors::Ticks], level.penWidth));
        for (int e = int(first / level.seconds) + 1; e < end / level.seconds; ++e) {
            const int x = int(e * spacing - shift);
            painter.drawLine(x, f, x, f + tickLength);
        }
        // Each drawn level lengthens the next level's ticks by h / 30.
        tickLength += h / 30;
    }

    const int labelWidth = fontMetrics().horizontalAdvance(QStringLiteral("  00:00  "));
    double unit = kLastLabelUnit;
    for (const double u : kLabelUnits) {
        // The first unit whose spacing exceeds a label's width is used. With w 800, 60 s and a 40
        // px label, 1 s gives 13.3 px and 5 s gives 66.7 px, so labels come every 5 s.
        if (labelWidth < w / (seconds / u)) {
            unit = u;
            break;
        }
    }
    // If even the last unit leaves no room, no labels are drawn.
    if (unit == kLastLabelUnit && !(labelWidth < w / (seconds / unit)))
        return;
    painter.setPen(m_colors[WaveColors::Timeline]);
    for (double t = (std::floor(first / unit) + 1) * unit; t < end; t += unit) {
        const QString text = QTime(0, 0).addSecs(int(t)).toString(QStringLiteral("m:ss"));
        // Each label is centred on its time.
        const int x = int((t - first) * w / seconds) - fontMetrics().horizontalAdvance(text) / 2;
        painter.drawText(x, fontMetrics().ascent() - 1, text);
    }
}

void WaveWidget::paintMarker(QPainter &painter)
{
    const int x = int(m_zoom.xOf(m_position / kBytesPerSample, width()));
    const int f = fontMetrics().height();
    // Drawn XOR, so over the strip and over the background it shows in the
    // marker's own colour.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QRgb marker = m_colors[WaveColors::PositionMarker].rgba();
    // Over a strip painted TimelineBack, XOR with TimelineBack ^ marker yields the marker colour.
    // The lower line does the same with Background, and its alpha is forced opaque.
    painter.setPen(QPen(QColor::fromRgba(m_colors[WaveColors::TimelineBack].rgba() ^ marker), 3));
    painter.drawLine(x, 0, x, f);
    painter.setPen(QPen(QColor::fromRgba((m_colors[WaveColors::Background].rgba() ^ marker) | 0xff000000u), 3));
    painter.drawLine(x, f + 1, x, height());
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void WaveWidget::paintPointerTime(QPainter &painter)
{
    // Nothing is drawn when the pointer is outside the widget or there is no length to map it to.
    if (m_pointerX < 0 || m_zoom.total() <= 0)
        return;
    const QString text = pointerTime(m_zoom.sampleAt(m_pointerX, width()) / kSampleRate);
    const QFontMetrics metrics = fontMetrics();
    QRect box(0, 0, metrics.horizontalAdvance(text) + 6, metrics.height());
    // Beside the pointer, on the side with room, at the bottom of the view.
    int left = m_pointerX + 4;
    if (left + box.width() > width())
        left = m_pointerX - 4 - box.width();
    box.moveTo(std::max(left, 0), height() - box.height());
    painter.setPen(m_colors[WaveColors::Axis]);
    painter.setBrush(m_colors[WaveColors::TimelineBack]);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setPen(m_colors[WaveColors::Timeline]);
    painter.drawText(box, Qt::AlignCenter, text);
}

void WaveWidget::emitPositionAt(double x)
{
    if (width() <= 0)
        return;
    // The sample under the pointer is converted to bytes at two bytes per sample.
    Q_EMIT sliderMoved(int(m_zoom.sampleAt(x, width()) * kBytesPerSample));
}

void WaveWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emitPositionAt(event->position().x());
}

void WaveWidget::mouseMoveEvent(QMouseEvent *event)
{
    m_pointerX = int(event->position().x());
    update();
    // Dragging with the left button keeps moving the position, like a slider.
    if (event->buttons() & Qt::LeftButton)
        emitPositionAt(event->position().x());
}

void WaveWidget::leaveEvent(QEvent *event)
{
    // A value of -1 hides the pointer time and makes zoomBy fall back to the marker or the middle.
    m_pointerX = -1;
    update();
    QWidget::leaveEvent(event);
}

void WaveWidget::wheelEvent(QWheelEvent *event)
{
    // angleDelta counts 120 per standard notch, and the factor is 1.5 raised to the number of
    // notches. One notch up zooms in by 1.5; two notches down zoom out by 2.25.
    const int notches = event->angleDelta().y();
    if (notches == 0 || !m_recording) {
        // The event is ignored so the parent can use it when there is nothing to zoom.
        event->ignore();
        return;
    }
    // The wheel also records the pointer position, so the time label appears at once.
    m_pointerX = int(event->position().x());
    if (m_zoom.zoomAt(std::pow(kWheelStep, notches / 120.0), event->position().x(), width()))
        startDetailRendering();
    update();
    event->accept();
}

void WaveWidget::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Plus:
    // Plus and Equal both zoom in, 0 restores the whole view, and other keys go to QWidget.
    case Qt::Key_Equal:
        zoomIn();
        break;
    case Qt::Key_Minus:
        zoomOut();
        break;
    case Qt::Key_0:
        zoomWhole();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void WaveWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_zoom.isWhole())
        startDetailRendering(false);
}
