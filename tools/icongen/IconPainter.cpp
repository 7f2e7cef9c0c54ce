/*
 * Draws the program's icons in code and hands them out as PNG bytes, plus a looping GIF for
 * "loading.gif". catalogue maps each file name to a drawing function, the unit size it is drawn in
 * and the pixel size to render at; draw scales those units onto a transparent image, and picture
 * then adds a light rim unless the entry turns it off. render is the entry point that turns a name
 * into encoded bytes, or nullopt for an unknown name.
 */
#include "IconPainter.h"

#include "GifWriter.h"

#include <QBuffer>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <functional>

namespace icons {
namespace {

// One palette for every picture.
const QColor kInk(0x2f, 0x3e, 0x4e);
const QColor kInkSoft(0x7a, 0x88, 0x96);
const QColor kBlue(0x2d, 0x7f, 0xd3);
const QColor kBlueDark(0x1f, 0x5f, 0xaf);
const QColor kBlueLight(0xd3, 0xe5, 0xf8);
const QColor kGreen(0x2e, 0x9e, 0x58);
const QColor kRed(0xd6, 0x45, 0x41);
const QColor kAmber(0xf4, 0xb7, 0x46);
const QColor kAmberDark(0xd9, 0x8f, 0x1e);
const QColor kPaper(0xff, 0xff, 0xff);
const QColor kMist(0xe3, 0xe9, 0xf0);

// Default stroke width, in design units, so it scales with the render size.
constexpr qreal kOutline = 1.2;

using Drawing = std::function<void(QPainter &)>;

// halo defaults to true; only the application pictures set it to false.
struct Picture {
    qreal designSize; // the drawing's own units
    int pixels;
    Drawing draw;
    bool halo = true;
};

// Round caps and joins keep short strokes and sharp corners from looking jagged at small sizes.
QPen outline(const QColor &colour, qreal width = kOutline)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void fillPath(QPainter &p, const QPainterPath &path, const QColor &fill, const QColor &line, qreal width = kOutline)
{
    // An invalid colour such as QColor() means no outline at all.
    p.setPen(line.isValid() ? outline(line, width) : QPen(Qt::NoPen));
    p.setBrush(fill);
    p.drawPath(path);
}

QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    // Closing the subpath makes the outline join the last point back to the first.
    path.closeSubpath();
    return path;
}

QPainterPath roundedRect(const QRectF &r, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// --- shared shapes ---------------------------------------------------------

void page(QPainter &p, const QRectF &r, qreal fold = 4.5)
{
    // Sheet outline with its top-right corner cut off by fold, then the folded-over triangle drawn
    // on top in kMist.
    fillPath(p,
        polygon({r.topLeft(), {r.right() - fold, r.top()}, {r.right(), r.top() + fold}, r.bottomRight(),
            r.bottomLeft()}),
        kPaper, kInk);
    fillPath(p, polygon({{r.right() - fold, r.top()}, {r.right() - fold, r.top() + fold}, {r.right(), r.top() + fold}}),
        kMist, kInk);
}

void textLines(QPainter &p, qreal left, qreal top, std::initializer_list<qreal> widths, const QColor &colour,
    qreal spacing = 2.6)
{
    // Horizontal strokes, each spacing below the one before, standing in for lines of text.
    p.setPen(outline(colour, 1.3));
    qreal y = top;
    for (qreal width : widths) {
        p.drawLine(QPointF(left, y), QPointF(left + width, y));
        y += spacing;
    }
}

void folder(QPainter &p, const QRectF &r)
{
    const QColor edge = kAmberDark.darker(125);
    // Back piece with a tab over the left 36% and a 2-unit slope; the front body, drawn after,
    // starts 4.5 lower and covers its lower part.
    fillPath(p,
        polygon({{r.left(), r.top()}, {r.left() + r.width() * 0.36, r.top()},
            {r.left() + r.width() * 0.36 + 2, r.top() + 2}, {r.right(), r.top() + 2}, r.bottomRight(),
            r.bottomLeft()}),
        kAmberDark, edge);
    fillPath(p, roundedRect(QRectF(r.left(), r.top() + 4.5, r.width(), r.height() - 4.5), 0.8), kAmber, edge);
}

void magnifier(QPainter &p, const QPointF &centre, qreal radius, qreal handle)
{
    // The handle starts at 0.72·√2 ≈ 1.02 radii along the diagonal, just at the rim, and is drawn
    // first so the lens covers its end.
    const QPointF start = centre + QPointF(radius, radius) * 0.72;
    p.setPen(outline(kInk, 2.8));
    p.drawLine(start, start + QPointF(handle, handle));
    p.setPen(outline(kInk, 1.7));
    p.setBrush(kBlueLight);
    p.drawEllipse(centre, radius, radius);
}

// A waveform as vertical strokes: crisper than a curve at these sizes.
void waveform(QPainter &p, qreal left, qreal right, qreal middle, qreal halfHeight, const QColor &colour,
    qreal width = 1.3)
{
    static const qreal kShape[] = {0.25, 0.55, 0.9, 0.5, 1.0, 0.7, 0.35, 0.8, 0.45, 0.2, 0.6, 0.3};
    p.setPen(outline(colour, width));
    // Strokes 2 units apart including both ends: left 4 and right 20 give 9 strokes.
    const int count = int((right - left) / 2.0) + 1;
    for (int i = 0; i < count; ++i) {
        const qreal x = left + i * 2.0;
        // Heights cycle through kShape every 12 strokes; the 0.4 floor keeps every stroke visible.
        const qreal h = std::max(0.4, halfHeight * kShape[i % std::size(kShape)]);
        p.drawLine(QPointF(x, middle - h), QPointF(x, middle + h));
    }
}

void pencil(QPainter &p, const QPointF &tip, qreal angleDegrees, qreal length)
{
    p.save();
    // Drawn along the positive x axis from the tip after rotation: wooden cone, lead point, body,
    // then a 2.5-unit eraser.
    p.translate(tip);
    p.rotate(angleDegrees);
    const qreal h = 1.8;
    fillPath(p, polygon({{0, 0}, {3.5, -h}, {3.5, h}}), QColor(0xf6, 0xdc, 0xae), kInk, 0.9);
    fillPath(p, polygon({{0, 0}, {1.3, -h * 0.37}, {1.3, h * 0.37}}), kInk, QColor());
    fillPath(p, QPainterPath(polygon({{3.5, -h}, {length - 2.5, -h}, {length - 2.5, h}, {3.5, h}})), kAmber, kInk,
        0.9);
    fillPath(p, roundedRect(QRectF(length - 2.5, -h, 2.5, 2 * h), 0.6), kRed, kInk, 0.9);
    p.restore();
}

void triangle(QPainter &p, const QPointF &a, const QPointF &b, const QPointF &c, const QColor &colour)
{
    // Stroked in its own colour for softly rounded corners.
    fillPath(p, polygon({a, b, c}), colour, colour, 1.0);
}

// --- the pictures ----------------------------------------------------------

void appIcon(QPainter &p)
{
    // Gradient from y 1 to 23 spans exactly the rounded square drawn below.
    QLinearGradient sky(0, 1, 0, 23);
    sky.setColorAt(0, kBlue.lighter(115));
    sky.setColorAt(1, kBlueDark);
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(1, 1, 22, 22), 5, 5);

    QColor faint = kPaper;
    faint.setAlphaF(0.55);
    waveform(p, 4, 20, 17.2, 3.3, faint, 1.1);

    // The handset: a curved grip with an ear cup and a mouth cup at its ends.
    QPainterPath grip;
    grip.moveTo(6.0, 9.6);
    grip.cubicTo(8.6, 5.0, 15.4, 5.0, 18.0, 9.6);
    p.setPen(QPen(kPaper, 3.0, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(grip);
    // The two cups are mirror images: shifted 6.3 units either side of the centre and tilted ±28°.
    for (const qreal side : {-1.0, 1.0}) {
        p.save();
        p.translate(12 + side * 6.3, 11.0);
        p.rotate(side * 28);
        QPainterPath cup;
        cup.moveTo(-3.1, -1.4);
        cup.lineTo(3.1, -1.4);
        cup.lineTo(2.5, 1.5);
        cup.quadTo(0, 2.6, -2.5, 1.5);
        cup.closeSubpath();
        fillPath(p, cup, kPaper, kPaper, 0.8);
        p.restore();
    }
}

void loadingFrame(QPainter &p, int frame, int frames)
{
    p.setPen(Qt::NoPen);
    for (int i = 0; i < frames; ++i) {
        // Dot i's age is how many frames ago it led. With 12 frames at frame 3, dot 3 is 0, dot 2
        // is 1 and dot 4 is 11. frames must be at least 2, since fade divides by frames − 1.
        const int age = (frame - i + frames) % frames; // 0 for the leading dot
        const qreal fade = qreal(age) / (frames - 1);
        const QColor colour = QColor::fromRgbF(kBlue.redF() + (kMist.redF() - kBlue.redF()) * fade,
            kBlue.greenF() + (kMist.greenF() - kBlue.greenF()) * fade,
            kBlue.blueF() + (kMist.blueF() - kBlue.blueF()) * fade);
        // Dots sit on a radius-8.3 circle starting at the top, fading from kBlue to kMist and
        // shrinking from 1.9 to 1.4 with age.
        const qreal angle = 2 * M_PI * i / frames - M_PI / 2;
        const qreal radius = 1.9 - 0.5 * fade;
        p.setBrush(colour);
        p.drawEllipse(QPointF(12 + 8.3 * std::cos(angle), 12 + 8.3 * std::sin(angle)), radius, radius);
    }
}

void checkBox(QPainter &p, bool on)
{
    if (on) {
        fillPath(p, roundedRect(QRectF(2.5, 2.5, 11, 11), 2), kGreen, kGreen.darker(130));
        p.setPen(outline(kPaper, 1.8));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({{5.0, 8.2}, {7.2, 10.4}, {11.2, 5.6}}));
    } else {
        fillPath(p, roundedRect(QRectF(2.5, 2.5, 11, 11), 2), kPaper, kInkSoft);
    }
}

// Previous and first face left; next and last are their mirror images.
void skipBack(QPainter &p)
{
    triangle(p, {11.5, 5.5}, {11.5, 18.5}, {3.5, 12}, kInk);
    triangle(p, {20, 5.5}, {20, 18.5}, {12, 12}, kInk);
}

void toStart(QPainter &p)
{
    fillPath(p, roundedRect(QRectF(4.5, 5.5, 2.6, 13), 0.8), kInk, QColor());
    triangle(p, {19, 5.5}, {19, 18.5}, {9, 12}, kInk);
}

// Flips about x = 12, the middle of a 24-unit design, so it is only right for 24-unit drawings.
Drawing mirrored(const Drawing &draw)
{
    return [draw](QPainter &p) {
        p.translate(24, 0);
        p.scale(-1, 1);
        draw(p);
    };
}

void gear(QPainter &p)
{
    const int teeth = 8;
    QPainterPath path;
    QPolygonF rim;
    for (int i = 0; i < teeth; ++i) {
        const qreal a = 2 * M_PI * i / teeth;
        const qreal step = 2 * M_PI / teeth;
        // Each tooth adds four rim points: two at radius 10 at ±0.2 of a tooth step, two at 7.4 at
        // 0.3 and 0.7, giving 32 points for 8 teeth.
        for (auto [offset, radius] : {std::pair{-0.2, 10.0}, {0.2, 10.0}, {0.3, 7.4}, {0.7, 7.4}})
            rim << QPointF(12 + radius * std::cos(a + offset * step), 12 + radius * std::sin(a + offset * step));
    }
    path.addPolygon(rim);
    path.closeSubpath();
    path.addEllipse(QPointF(12, 12), 3.2, 3.2);
    // Odd-even fill turns the inner circle into a hole.
    path.setFillRule(Qt::OddEvenFill);
    fillPath(p, path, kInkSoft, kInk, 1.1);
}

const QHash<QString, Picture> &catalogue()
{
    // Built once, on the first call, and shared by all later lookups.
    static const QHash<QString, Picture> pictures = [] {
        QHash<QString, Picture> all;
        // Entries added here are drawn on a 24-unit design unless told otherwise and get the halo.
        auto add = [&all](const QString &name, int pixels, Drawing draw, qreal design = 24) {
            all.insert(name, Picture {design, pixels, std::move(draw)});
        };

        // The application picture brings its own background.
        all.insert(QStringLiteral("app.png"), Picture {24, 256, appIcon, false});
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            all.insert(QStringLiteral("app-%1.png").arg(size), Picture {24, size, appIcon, false});

        add(QStringLiteral("chk_on.png"), 16, [](QPainter &p) { checkBox(p, true); }, 16);
        add(QStringLiteral("chk_off.png"), 16, [](QPainter &p) { checkBox(p, false); }, 16);
        // Draws nothing, so it renders as a fully transparent 16×16 image; the halo of an empty
        // image is empty too.
        add(QStringLiteral("audio/side_empty.png"), 16, [](QPainter &) {}, 16);
        add(QStringLiteral("audio/side_playing.png"), 16,
            [](QPainter &p) { triangle(p, {5, 3.5}, {5, 12.5}, {12.5, 8}, kGreen); }, 16);

        add(QStringLiteral("audio/0.png"), 24, [](QPainter &p) { triangle(p, {7, 4.5}, {7, 19.5}, {19.5, 12}, kGreen); });
        add(QStringLiteral("audio/1.png"), 24,
            [](QPainter &p) { fillPath(p, roundedRect(QRectF(6, 6, 12, 12), 1.5), kRed, QColor()); });
        add(QStringLiteral("audio/2.png"), 24, [](QPainter &p) {
            fillPath(p, roundedRect(QRectF(6, 5, 4.4, 14), 1), kInk, QColor());
            fillPath(p, roundedRect(QRectF(13.6, 5, 4.4, 14), 1), kInk, QColor());
        });
        add(QStringLiteral("audio/3.png"), 24, toStart);
        add(QStringLiteral("audio/4.png"), 24, skipBack);
        add(QStringLiteral("audio/5.png"), 24, mirrored(skipBack));
        add(QStringLiteral("audio/6.png"), 24, mirrored(toStart));

        add(QStringLiteral("audio-devices.png"), 24, [](QPainter &p) {
            fillPath(p, polygon({{3, 9}, {7, 9}, {12, 4.5}, {12, 19.5}, {7, 15}, {3, 15}}), kInk, kInk, 1.0);
            p.setPen(outline(kBlue, 1.7));
            p.setBrush(Qt::NoBrush);
            // Angles are in sixteenths of a degree: two arcs from −50° to +50°, opening to the
            // right of the speaker.
            p.drawArc(QRectF(10.5, 8.5, 7, 7), -50 * 16, 100 * 16);
            p.drawArc(QRectF(9, 4, 13, 16), -50 * 16, 100 * 16);
        });

        const QString a = QStringLiteral("actions/");
        add(a + "choose-folder.png", 24, [](QPainter &p) { folder(p, QRectF(2.5, 4.5, 19, 15)); });
        add(a + "explore.png", 24, [](QPainter &p) {
            folder(p, QRectF(1.5, 2.5, 17, 13.5));
            magnifier(p, {15, 15}, 4.3, 3.6);
        });
        add(a + "file-mode.png", 24, [](QPainter &p) {
            page(p, QRectF(4.5, 2.5, 15, 19));
            waveform(p, 7.5, 16.5, 14, 4.5, kBlue);
        });
        add(a + "begin-scan.png", 24, [](QPainter &p) {
            magnifier(p, {10, 10}, 7, 4.5);
            triangle(p, {8, 6.6}, {8, 13.4}, {13.8, 10}, kGreen);
        });
        add(a + "stop-scan.png", 24, [](QPainter &p) {
            magnifier(p, {10, 10}, 7, 4.5);
            fillPath(p, roundedRect(QRectF(7, 7, 6, 6), 0.8), kRed, QColor());
        });
        add(a + "analyze.png", 24, [](QPainter &p) {
            p.setPen(outline(kInk, 1.4));
            p.drawLine(QPointF(2.5, 20.5), QPointF(21.5, 20.5));
            const qreal heights[] = {6, 13, 16.5, 9, 4};
            for (int i = 0; i < 5; ++i)
                fillPath(p, roundedRect(QRectF(3.5 + i * 3.6, 19 - heights[i], 2.6, heights[i]), 0.6),
                    i == 2 ? kGreen : kBlue, QColor());
        });
        add(a + "transcribe.png", 24, [](QPainter &p) {
            QPainterPath bubble = roundedRect(QRectF(2.5, 3.5, 19, 13), 3);
            // The union merges the tail into the bubble so one outline goes round both.
            bubble = bubble.united(polygon({{6, 15}, {5, 21}, {11.5, 15}}));
            fillPath(p, bubble, kPaper, kInk);
            textLines(p, 6, 7.3, {12, 9.5, 6}, kBlue);
        });
        add(a + "signature.png", 24, [](QPainter &p) {
            page(p, QRectF(3.5, 2.5, 14, 18));
            textLines(p, 6, 8, {6, 8, 5}, kInkSoft);
            pencil(p, {10.5, 19.5}, -45, 14.5);
        });
        add(a + "sound-editor.png", 24, [](QPainter &p) {
            fillPath(p, roundedRect(QRectF(2.5, 4.5, 19, 15), 2), kPaper, kInk);
            p.fillRect(QRectF(9, 5.2, 6.5, 13.6), kBlueLight);
            waveform(p, 5, 19, 12, 5, kBlue);
            p.setPen(outline(kRed, 1.2));
            p.drawLine(QPointF(9, 5.2), QPointF(9, 18.8));
            p.drawLine(QPointF(15.5, 5.2), QPointF(15.5, 18.8));
        });
        add(a + "append.png", 24, [](QPainter &p) {
            fillPath(p, roundedRect(QRectF(2.5, 3.5, 8, 7), 1.2), kBlue, kBlueDark);
            fillPath(p, roundedRect(QRectF(13.5, 3.5, 8, 7), 1.2), kGreen, kGreen.darker(130));
            fillPath(p, roundedRect(QRectF(2.5, 14.5, 19, 7), 1.2), kBlue, kBlueDark);
            fillPath(p, roundedRect(QRectF(12.5, 14.5, 9, 7), 1.2), kGreen, kGreen.darker(130));
            p.setPen(outline(kAmberDark, 2.0));
            p.drawLine(QPointF(12, 13), QPointF(12, 23));
        });
        add(a + "copy.png", 24, [](QPainter &p) {
            fillPath(p, roundedRect(QRectF(3.5, 2.5, 11.5, 14.5), 1), kMist, kInk);
            fillPath(p, roundedRect(QRectF(8.5, 7.5, 12, 14.5), 1), kPaper, kInk);
            textLines(p, 11, 11.5, {7, 7, 4.5}, kBlue);
        });
        add(a + "email.png", 24, [](QPainter &p) {
            fillPath(p, roundedRect(QRectF(2.5, 5.5, 19, 13), 1.5), kPaper, kInk);
            p.setPen(outline(kBlue, 1.4));
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(QPolygonF({{3.5, 6.8}, {12, 13.2}, {20.5, 6.8}}));
        });
        add(a + "export.png", 24, [](QPainter &p) {
            page(p, QRectF(3.5, 2.5, 13, 19));
            textLines(p, 6, 8, {5.5, 4}, kInkSoft);
            p.setPen(outline(kGreen, 2.4));
            p.drawLine(QPointF(9, 15), QPointF(18, 15));
            triangle(p, {17, 10.8}, {22, 15}, {17, 19.2}, kGreen);
        });
        add(a + "preferences.png", 24, gear);
        add(a + "full-screen.png", 24, [](QPainter &p) {
            p.setPen(outline(kInk, 2.0));
            p.setBrush(Qt::NoBrush);
            for (int corner = 0; corner < 4; ++corner) {
                p.save();
                p.translate(12, 12);
                p.rotate(90 * corner);
                p.drawPolyline(QPolygonF({{-8.5, -3.5}, {-8.5, -8.5}, {-3.5, -8.5}}));
                p.drawLine(QPointF(-8.5, -8.5), QPointF(-5, -5));
                p.restore();
            }
            fillPath(p, roundedRect(QRectF(8.5, 8.5, 7, 7), 1), kBlueLight, kBlue, 1.2);
        });
        return all;
    }();
    return pictures;
}

QImage draw(const Drawing &drawing, qreal designSize, int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Design units to pixels: a 24-unit design at 16 pixels scales by 2/3, at 256 by about 10.67.
    painter.scale(pixels / designSize, pixels / designSize);
    drawing(painter);
    painter.end();
    return image;
}

// A faint light rim one pixel wide keeps the dark shapes legible on dark
// window themes; on light ones it all but disappears.
QImage withHalo(const QImage &image)
{
    // Rim alpha is 45% of the strongest alpha in each pixel's 3×3 neighbourhood, so an opaque
    // neighbour gives 114. The same value in every channel of a premultiplied pixel is white at
    // that alpha.
    QImage rim(image.size(), QImage::Format_ARGB32_Premultiplied);
    rim.fill(Qt::transparent);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            int alpha = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (image.valid(x + dx, y + dy))
                        alpha = std::max(alpha, qAlpha(image.pixel(x + dx, y + dy)));
            const int a = alpha * 45 / 100;
            rim.setPixel(x, y, qRgba(a, a, a, a));
        }
    QPainter painter(&rim);
    // The picture is painted over the rim, so the rim shows only where it reaches beyond the
    // shapes.
    painter.drawImage(0, 0, image);
    painter.end();
    return rim;
}

QByteArray loadingAnimation()
{
    constexpr int kFrames = 12;
    QList<QImage> frames;
    // 12 frames at 80 ms, stored as 8 hundredths each, make one turn about every 0.96 s.
    for (int frame = 0; frame < kFrames; ++frame)
        frames << draw([frame](QPainter &p) { loadingFrame(p, frame, kFrames); }, 24, 24);
    // Edges are blended for a light window background, where the program shows it.
    return GifWriter::encode(frames, 80, qRgb(0xef, 0xf0, 0xf1));
}

} // namespace

QImage picture(const QString &name)
{
    // Unknown names give a null QImage.
    const auto found = catalogue().constFind(name);
    if (found == catalogue().constEnd())
        return {};
    const QImage image = draw(found->draw, found->designSize, found->pixels);
    return found->halo ? withHalo(image) : image;
}

std::optional<QByteArray> render(const QString &name)
{
    // The animation is special-cased ahead of the catalogue, which holds only PNG pictures.
    if (name == QLatin1String("loading.gif"))
        return loadingAnimation();
    const QImage image = picture(name);
    if (image.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace icons
