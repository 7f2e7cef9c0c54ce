/*
 * Encodes same-sized images as an endlessly looping GIF89a. Palette scans every frame to build one
 * shared 256-entry colour table, which has to exist before anything is written because the header
 * carries it; then each frame is mapped to palette indices, compressed by lzw through BitWriter
 * and cut into sub-blocks. Pixels below the alpha cut map to index 0, the transparent entry; all
 * others are blended onto the matte so no partial alpha remains.
 */
#include "GifWriter.h"

#include <QHash>

#include <stdexcept>
#include <unordered_map>

namespace {

constexpr int kTransparent = 0;
constexpr int kMaxCodes = 4096;

// Packs variable-width codes least significant bit first. At most 7 bits wait in m_bits after put,
// and codes are at most 12 bits wide, so 19 bits always fit in 32.
class BitWriter {
public:
    void put(int code, int width)
    {
        m_bits |= quint32(code) << m_count;
        m_count += width;
        while (m_count >= 8) {
            m_out.append(char(m_bits & 0xff));
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    QByteArray finish()
    {
        // Zero-pads the final partial byte.
        if (m_count > 0)
            m_out.append(char(m_bits & 0xff));
        return m_out;
    }

private:
    QByteArray m_out;
    quint32 m_bits = 0;
    int m_count = 0;
};

// 16-bit value, low byte first.
void putWord(QByteArray &out, int value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

// Rounded alpha mix over the matte: white at alpha 128 over black gives (255·128 + 127) / 255 =
// 128. It expects non-premultiplied pixels, which is why encode converts frames to Format_ARGB32
// first.
QRgb blend(QRgb pixel, QRgb matte)
{
    const int a = qAlpha(pixel);
    auto mix = [a](int over, int under) { return (over * a + under * (255 - a) + 127) / 255; };
    return qRgb(mix(qRed(pixel), qRed(matte)), mix(qGreen(pixel), qGreen(matte)), mix(qBlue(pixel), qBlue(matte)));
}

/// Palette index 0 is transparent; the others hold the frames' colours, or,
/// when there are too many, a uniform 6x7x6 cube.
class Palette {
public:
    // Entry 0 is reserved, then each distinct blended colour is added in first-seen order. More
    // than 255 colours switch to the cube: 1 + 6·7·6 = 253 entries. The list is padded with black
    // to exactly 256, matching the size the header declares.
    Palette(const QList<QImage> &frames, QRgb matte, int alphaCut)
        : m_matte(matte)
        , m_alphaCut(alphaCut)
    {
        m_colours.append(qRgb(0, 0, 0));
        for (const QImage &frame : frames)
            for (int y = 0; y < frame.height(); ++y)
                for (int x = 0; x < frame.width(); ++x) {
                    const QRgb pixel = frame.pixel(x, y);
                    if (qAlpha(pixel) >= m_alphaCut && !m_exact.contains(blend(pixel, m_matte)))
                        add(blend(pixel, m_matte));
                }
        if (m_colours.size() > 256) {
            m_useCube = true;
            m_colours.resize(1);
            for (int r = 0; r < 6; ++r)
                for (int g = 0; g < 7; ++g)
                    for (int b = 0; b < 6; ++b)
                        m_colours.append(qRgb(r * 51, g * 255 / 6, b * 51));
        }
        m_colours.resize(256, qRgb(0, 0, 0));
    }

    // In exact mode every visible pixel is found, since the constructor saw the same frames with
    // the same matte and cut. In cube mode red and blue round to steps of 51 and green to 6 steps:
    // (200, 100, 30) gives r 4, g 2, b 1 and index 1 + (4·7 + 2)·6 + 1 = 182.
    quint8 index(QRgb pixel) const
    {
        if (qAlpha(pixel) < m_alphaCut)
            return kTransparent;
        const QRgb colour = blend(pixel, m_matte);
        if (!m_useCube)
            return m_exact.value(colour);
        const int r = (qRed(colour) + 25) / 51, g = (qGreen(colour) * 6 + 127) / 255, b = (qBlue(colour) + 25) / 51;
        return quint8(1 + (r * 7 + g) * 6 + b);
    }

    const QList<QRgb> &colours() const { return m_colours; }

private:
    void add(QRgb colour)
    {
        // The new index is the list's size before the append; indices past 255 are never looked up
        // because that many colours selects the cube.
        m_exact.insert(colour, quint8(m_colours.size()));
        m_colours.append(colour);
    }

    QRgb m_matte;
    int m_alphaCut;
    bool m_useCube = false;
    QList<QRgb> m_colours;
    QHash<QRgb, quint8> m_exact;
};

// Length-prefixed chunks of at most 255 bytes ended by a zero byte: 600 bytes go out as 255, 255
// and 90.
void putSubBlocks(QByteArray &out, const QByteArray &data)
{
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const qsizetype length = std::min<qsizetype>(255, data.size() - at);
        out.append(char(length));
        out.append(data.mid(at, length));
    }
    out.append(char(0));
}

} // namespace

QByteArray GifWriter::lzw(const QByteArray &indices, int minCodeSize)
{
    // With minimum size 8: clear is 256, end of data 257, the first new entry 258, and codes start
    // 9 bits wide.
    const int clear = 1 << minCodeSize;
    const int endOfData = clear + 1;
    BitWriter bits;
    std::unordered_map<int, int> table; // (prefix code << 8 | byte) -> code
    int width = minCodeSize + 1;
    int next = endOfData + 1;
    auto reset = [&] {
        bits.put(clear, width);
        table.clear();
        width = minCodeSize + 1;
        next = endOfData + 1;
    };

    // The stream always opens with a clear code; empty input is just clear followed by end of
    // data.
    reset();
    if (indices.isEmpty()) {
        bits.put(endOfData, width);
        return bits.finish();
    }
    int prefix = quint8(indices[0]);
    for (qsizetype i = 1; i < indices.size(); ++i) {
        const int byte = quint8(indices[i]);
        const int key = (prefix << 8) | byte;
        if (auto found = table.find(key); found != table.end()) {
            prefix = found->second;
            continue;
        }
        // The longest match has ended: emit its code, record match-plus-byte as a new entry, and
        // restart the match from this byte.
        bits.put(prefix, width);
        // The decoder adds its entry for this code one code later; it widens
        // its codes when its table reaches the next power of two.
        if (next < kMaxCodes) {
            table.emplace(key, next++);
            // With minimum size 8, codes stay 9 bits until entry 512 is added; next is then 513
            // and later codes go out at 10 bits.
            if (next > (1 << width) && width < 12)
                ++width;
        } else {
            // At 4096 entries a clear code is sent at the current width and the table starts over.
            reset();
        }
        prefix = byte;
    }
    bits.put(prefix, width);
    bits.put(endOfData, width);
    return bits.finish();
}

QByteArray GifWriter::encode(const QList<QImage> &frames, int delayMs, QRgb matte, int alphaCut)
{
    // Throws std::invalid_argument on no frames or on frames of different sizes.
    if (frames.isEmpty())
        throw std::invalid_argument("an animation needs frames");
    const QSize size = frames.first().size();
    QList<QImage> argb;
    for (const QImage &frame : frames) {
        if (frame.size() != size)
            throw std::invalid_argument("the frames of an animation differ in size");
        argb.append(frame.convertToFormat(QImage::Format_ARGB32));
    }
    const Palette palette(argb, matte, alphaCut);

    QByteArray out("GIF89a");
    putWord(out, size.width());
    putWord(out, size.height());
    out.append(char(0xf7)); // global colour table of 256 entries, 8 bits of colour resolution
    // Background colour index, then a zero pixel-aspect byte.
    out.append(char(kTransparent));
    out.append(char(0));
    for (QRgb colour : palette.colours()) {
        out.append(char(qRed(colour)));
        out.append(char(qGreen(colour)));
        out.append(char(qBlue(colour)));
    }
    out.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19); // loop for ever

    for (const QImage &frame : argb) {
        // Graphic control: restore to background after each frame, index 0 transparent.
        out.append("\x21\xf9\x04", 3);
        out.append(char((2 << 2) | 1));
        // Delay in hundredths of a second, rounded: 80 ms gives 8 and 85 ms gives 9.
        putWord(out, (delayMs + 5) / 10);
        out.append(char(kTransparent));
        out.append(char(0));

        // Image descriptor: whole canvas from (0, 0), no local colour table, not interlaced.
        out.append(char(0x2c));
        putWord(out, 0);
        putWord(out, 0);
        putWord(out, size.width());
        putWord(out, size.height());
        out.append(char(0));

        QByteArray indices;
        indices.reserve(qsizetype(size.width()) * size.height());
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                indices.append(char(palette.index(frame.pixel(x, y))));
        // Minimum code size 8, as indices span 0..255.
        out.append(char(8));
        putSubBlocks(out, lzw(indices, 8));
    }
    out.append(char(0x3b));
    return out;
}
