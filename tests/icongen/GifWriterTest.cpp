/*
 * Round-trips frames through GifWriter::encode and Qt's GIF reader, then checks the byte length of
 * GifWriter::lzw output for two inputs and the argument checks of encode. readAll is the only
 * decoding path: it reads every frame and the loop count back from the encoded bytes. noisyFrame
 * makes frames that repeat from run to run, because each seed fixes the mt19937 sequence.
 */
#include "GifWriter.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>

#include <random>

namespace {

// Takes the bytes by value because QBuffer wraps a non-const QByteArray. Frames are converted to
// ARGB32 so that pixel() compares like with like against the inputs.
QList<QImage> readAll(QByteArray gif, int *loopCount = nullptr)
{
    QBuffer buffer(&gif);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    QList<QImage> frames;
    for (QImage frame; reader.read(&frame);)
        frames << frame.convertToFormat(QImage::Format_ARGB32);
    if (loopCount)
        *loopCount = reader.loopCount();
    return frames;
}

// Many distinct colours in noisy runs: long enough that the codes grow
// through every width up to 12 bits and the table is restarted several times.
QImage noisyFrame(int size, int colours, unsigned seed)
{
    std::mt19937 random(seed);
    QImage image(size, size, QImage::Format_ARGB32);
    QRgb current = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // About one pixel in three starts a new colour and the rest repeat the last one, which
            // gives runs. Colours whose index is a multiple of 17, index 0 included, are fully
            // transparent.
            if (random() % 3 == 0) {
                const int c = int(random() % colours);
                current = qRgba((c * 37) % 256, (c * 91) % 256, (c * 13) % 256, c % 17 == 0 ? 0 : 255);
            }
            image.setPixel(x, y, current);
        }
    return image;
}

} // namespace

TEST(GifWriter, DecodesToTheSamePixelsAcrossAllCodeWidths)
{
    // The third frame draws from only three colour indices, one of them the transparent index 0.
    const QList<QImage> frames {noisyFrame(300, 200, 1), noisyFrame(300, 200, 2), noisyFrame(300, 3, 3)};
    int loops = 0;
    const QList<QImage> decoded = readAll(GifWriter::encode(frames, 80, qRgb(255, 255, 255)), &loops);

    ASSERT_EQ(decoded.size(), frames.size());
    EXPECT_EQ(loops, -1) << "the NETSCAPE2.0 block asks for an endless loop";
    for (qsizetype f = 0; f < frames.size(); ++f) {
        ASSERT_EQ(decoded[f].size(), frames[f].size());
        for (int y = 0; y < frames[f].height(); ++y)
            for (int x = 0; x < frames[f].width(); ++x) {
                const QRgb want = frames[f].pixel(x, y);
                const QRgb got = decoded[f].pixel(x, y);
                // For transparent source pixels only alpha is compared; their colour channels are
                // not required to survive.
                if (qAlpha(want) == 0)
                    ASSERT_EQ(qAlpha(got), 0) << "frame " << f << " at " << x << "," << y;
                else
                    ASSERT_EQ(got, want) << "frame " << f << " at " << x << "," << y;
            }
    }
}

// Strings of length 1 to 44 cover 1 + 2 + … + 44 = 990 pixels, and one more code covers the last
// 10. The 47 codes at 9 bits make 423 bits, which round up to 53 bytes.
TEST(GifWriter, LzwOfASingleRunAndOfNothing)
{
    // A long run builds ever longer strings: 1000 equal pixels need 45 codes
    // plus clear and end, all at 9 bits.
    EXPECT_EQ(GifWriter::lzw(QByteArray(1000, '\x07'), 8).size(), (47 * 9 + 7) / 8);
    // With no input, only the clear and end codes remain: 18 bits, rounded up to 3 bytes.
    EXPECT_EQ(GifWriter::lzw(QByteArray(), 8).size(), 3);
}

TEST(GifWriter, RefusesFramesOfDifferentSizes)
{
    EXPECT_THROW(GifWriter::encode({QImage(4, 4, QImage::Format_ARGB32), QImage(5, 4, QImage::Format_ARGB32)}, 80,
                     qRgb(0, 0, 0)),
        std::invalid_argument);
    // An empty frame list is refused with the same exception.
    EXPECT_THROW(GifWriter::encode({}, 80, qRgb(0, 0, 0)), std::invalid_argument);
}
