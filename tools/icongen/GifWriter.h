#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

/// A minimal GIF89a encoder for the program's animations: one global palette
/// of at most 255 colours plus a transparent index, full frames, endless loop.
class GifWriter {
public:
    /// `frames` share one size; pixels with alpha below `alphaCut` become
    /// transparent, the others are blended onto `matte` (the background the
    /// animation is expected on) and lose their remaining alpha.
    static QByteArray encode(const QList<QImage> &frames, int delayMs, QRgb matte, int alphaCut = 96);

    /// LZW data of one frame's indices with the given minimum code size,
    /// before it is cut into sub-blocks. Exposed for testing the encoder.
    static QByteArray lzw(const QByteArray &indices, int minCodeSize);
};
