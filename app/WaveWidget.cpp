/*
 * Shows a recording's waveform under a one-line timeline with ticks, time labels and a position
 * marker, and turns left-button clicks and drags into sliderMoved positions. A render task draws
 * image parts on a pool thread. The parts arrive through queued partRendered calls and are painted
 * into a pixmap as wide as the screen. Each rendering gets a new render id, and parts that carry
 * an older id are dropped. Painting stretches that pixmap to the widget below the timeline strip.
 */
#include "WaveWidget.h"

#include "AudioPreviewRenderTask.h"
#include "AuConverterIODevice.h"
#include "AuWaveWidgetDataProvider.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTime>

namespace {

struct TickLevel {
    double seconds;
    int penWidth;
};

// Every level whose tick spacing exceeds kMinTickSpacing is drawn, and each drawn level has longer
// ticks than the one before. Take 60 s across 600 px. The 0.1 s level gives 1 px and the 1 s level
// gives 10 px, so both are skipped. The 5 s level gives 50 px and is drawn first.
constexpr TickLevel kTickLevels[] = { { 0.1, 1 }, { 1, 1 }, { 5, 1 }, { 10, 1 }, { 15, 2 }, { 30, 2 }, { 60, 2 }, { 600, 2 } };
// The smallest unit whose spacing exceeds the label width is chosen. kLastLabelUnit is tried last,
// and when that fails too, no labels are drawn.
constexpr double kLabelUnits[] = { 1, 5, 10, 15, 30, 60 };
constexpr double kLastLabelUnit = 600;
constexpr int kMinTickSpacing = 10;

int screenWidth()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 1920;
}

} // namespace

WaveWidget::WaveWidget(QWidget *parent, const WaveColors &colors)
    : QWidget(parent)
    , m_colors(colors)
    , m_task(std::make_shared<AudioPreviewRenderTask>(colors))
{
    connect(m_task.get(), &AudioPreviewRenderTask::partRendered, this, &WaveWidget::partRendered, Qt::QueuedConnection);
    resetPixmap();
    setMouseTracking(true);
}

WaveWidget::~WaveWidget()
{
    m_task->terminate();
}

void WaveWidget::resetPixmap()
{
    // The width comes from the screen, not the widget, and paintEvent stretches the pixmap to fit.
    // The height is kept at least 1 so the pixmap is never empty.
    m_pixmap = QPixmap(screenWidth(), std::max(height(), 1));
    m_pixmap.fill(m_colors[WaveColors::Background]);
}

void WaveWidget::setRecording(RecordingInfoPtr recording)
{
    m_recording = std::move(recording);
    if (!m_recording) {
        m_pixmap.fill(Qt::black);
        update();
        return;
    }
    startRendering();
}

void WaveWidget::startRendering()
{
    // terminate() blocks until the previous launch has ended, so the size and provider below are
    // never changed under a running launch.
    m_task->terminate();
    resetPixmap();
    update();
    m_task->setSize(m_pixmap.width(), m_pixmap.height());
    auto device = std::make_shared<AuConverterIODevice>(m_recording->path, nullptr, false);
    m_task->setProvider(std::make_shared<AuWaveWidgetDataProvider>(std::move(device)));
    // A new id makes partRendered reject parts of the old rendering that are still queued.
    m_task->nextRenderId();
    m_task->start();
}

void WaveWidget::setPosition(int bytes)
{
    m_position = quint32(bytes);
    update();
}

void WaveWidget::setColors(const WaveColors &colors)
{
    if (colors == m_colors)
        return;
    m_task->terminate();
    m_colors = colors;
    m_task->setColors(colors);
    if (m_recording)
        startRendering();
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

void WaveWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::LosslessImageRendering);
    const int lineHeight = fontMetrics().height();
    painter.drawPixmap(QRect(0, lineHeight, width(), height() - lineHeight), m_pixmap);
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (!m_recording)
        return;
    // A negative length is clamped to 0, and then only the timeline strip is drawn.
    paintTimeScale(painter, double(std::max<qint64>(m_recording->length, 0)));
    // With m_total at zero, paintMarker would divide by zero.
    if (m_total != 0)
        paintMarker(painter);
}

void WaveWidget::paintTimeScale(QPainter &painter, double seconds)
{
    const int w = width();
    const int h = height();
    const int f = fontMetrics().height();
    painter.setPen(m_colors[WaveColors::Axis]);
    painter.setBrush(m_colors[WaveColors::TimelineBack]);
    painter.drawRect(-1, -1, w + 2, f);
    if (seconds <= 0)
        return;

    int tickLength = h / 15;
    for (const TickLevel &level : kTickLevels) {
        const double count = seconds / level.seconds;
        const double spacing = w / count;
        if (spacing <= kMinTickSpacing)
            continue;
        painter.setPen(QPen(m_colors[WaveColors::Ticks], level.penWidth));
        // Starting at 1 and stopping below count leaves out ticks at both edges.
        for (int e = 1; e < count; ++e) {
            const int x = int(e * spacing);
            painter.drawLine(x, f, x, f + tickLength);
        }
        tickLength += h / 30;
    }

    const int labelWidth = fontMetrics().horizontalAdvance(QStringLiteral("  00:00  "));
    double unit = kLastLabelUnit;
    for (const double u : kLabelUnits) {
        // With 60 s across 600 px and 50 px labels, unit 1 gives 10 px and unit 5 gives exactly 50
        // px, not more. Unit 10 gives 100 px and is chosen, so labels run from 0:10 to 0:50.
        if (labelWidth < w / (seconds / u)) {
            unit = u;
            break;
        }
    }
    if (unit == kLastLabelUnit && !(labelWidth < w / (seconds / unit)))
        return;
    painter.setPen(m_colors[WaveColors::Timeline]);
    for (double t = unit; t < seconds; t += unit) {
        const QString text = QTime(0, 0).addSecs(int(t)).toString(QStringLiteral("m:ss"));
        // Each label is centred on its time's x position.
        const int x = int(t * w / seconds) - fontMetrics().horizontalAdvance(text) / 2;
        painter.drawText(x, fontMetrics().ascent() - 1, text);
    }
}

void WaveWidget::paintMarker(QPainter &painter)
{
    const int x = int(double(m_position) / m_total * width());
    const int f = fontMetrics().height();
    // Drawn XOR, so over the strip and over the background it shows in the
    // marker's own colour.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QRgb marker = m_colors[WaveColors::PositionMarker].rgba();
    painter.setPen(QPen(QColor::fromRgba(m_colors[WaveColors::TimelineBack].rgba() ^ marker), 3));
    painter.drawLine(x, 0, x, f);
    // XOR of two opaque colours clears the alpha bits, so full alpha is forced for this part of
    // the marker.
    painter.setPen(QPen(QColor::fromRgba((m_colors[WaveColors::Background].rgba() ^ marker) | 0xff000000u), 3));
    painter.drawLine(x, f + 1, x, height());
    // Painting after the marker goes back to normal blending.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void WaveWidget::emitPositionAt(double x)
{
    if (width() <= 0)
        return;
    // For example, x = 100 on a 400 px widget with m_total 8000 emits 2000.
    Q_EMIT sliderMoved(int(x / width() * m_total));
}

void WaveWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emitPositionAt(event->position().x());
}

void WaveWidget::mouseMoveEvent(QMouseEvent *event)
{
    // Move events report held buttons through buttons(), not button(), so a drag keeps moving the
    // position.
    if (event->buttons() & Qt::LeftButton)
        emitPositionAt(event->position().x());
}
