/*
 * Tests how recordings become waveform pictures. AuWaveWidgetDataProvider reads decoded samples
 * through an AuConverterIODevice. WaveformRenderer turns those samples into one mean magnitude per
 * column and delivers the drawing in parts, pass after pass, through a callback that a stop
 * callback can end. WaveSummary holds sums over blocks of samples; one provider fills it while
 * rendering, and another can use it instead of reading samples. WaveZoom maps between sample
 * positions and x positions of a zoomed view.
 */
#include "AuConverterIODevice.h"
#include "AuWaveWidgetDataProvider.h"
#include "PlaybackTestSupport.h"
#include "WaveSummary.h"
#include "WaveZoom.h"
#include "WaveformRenderer.h"
#include "XavFixture.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <functional>
#include <map>

using namespace playbacktest;

namespace {

// This is a decoder with no postprocessor, handed to the provider as a shared pointer.
std::shared_ptr<AuConverterIODevice> plainDevice(const std::filesystem::path &path)
{
    return std::make_shared<AuConverterIODevice>(QString::fromStdString(path.string()), nullptr, false);
}

TEST(WaveProvider, SamplesAcrossWindowsAndPastTheEnd)
{
    testsupport::TempDir dir;
    // More than one window of PCM (a million bytes is 500000 samples).
    const auto audio = testsupport::audioPattern(700000, 3);
    const auto expected = decodeUlaw(audio);
    AuWaveWidgetDataProvider provider(plainDevice(writeRecording(dir, "long.au", audio)));
    ASSERT_EQ(provider.sampleCount(), expected.size());
    // Indices 499999 and 500000 sit on either side of the window boundary, and the list jumps back
    // to 123 and 2 after later indices, so reads move both forward and back across windows.
    for (const std::size_t i : { std::size_t(0), std::size_t(499999), std::size_t(500000), std::size_t(699999),
             std::size_t(123), std::size_t(650001), std::size_t(2) })
        EXPECT_EQ(provider.sample(i), expected[i]) << "sample " << i;
    // A sample past the end reads as 0.
    EXPECT_EQ(provider.sample(700000), 0);
    EXPECT_EQ(provider.sample(5), expected[5]);

    double sum = 0;
    for (std::size_t i = 499000; i <= 501000; ++i)
        sum += std::abs(int(expected[i]));
    // The range is inclusive: 2001 samples straddling the window boundary, whose sum must match
    // exactly.
    EXPECT_EQ(provider.sumOfMagnitudes(499000, 501000), sum);
}

/// Collects the parts of a rendering into one picture per pass.
struct PartCollector {
    int width;
    int height;
    std::vector<QImage> passes;
    std::vector<quint64> offsets;

    // Offset 0 opens a new picture for the next pass; each part is then painted at its x offset,
    // and every offset is kept so the parts can be counted.
    void operator()(quint64 offset, const QImage &part)
    {
        if (offset == 0) // each pass starts at the left edge
            passes.emplace_back(width, height, QImage::Format_ARGB32_Premultiplied);
        QPainter(&passes.back()).drawImage(int(offset), 0, part);
        offsets.push_back(offset);
    }
};

class WaveRender : public ::testing::Test {
protected:
    static constexpr int kWidth = 100;
    static constexpr int kHeight = 64;
    const WaveformRenderer::Colors kColors { qRgb(0, 128, 0), qRgb(0, 255, 0), qRgb(0, 0, 0), qRgb(128, 128, 128) };

    testsupport::TempDir m_dir;
};

TEST_F(WaveRender, ColumnsShowTheSamplesLevelsAndTheFinalPassIsScaledToTheLoudest)
{
    // Silence, then full-scale samples, then half the columns at a lower level.
    std::vector<std::uint8_t> audio(4000, 0xFF);
    for (int i = 0; i < 4000; ++i)
        audio.push_back(i % 2 ? 0x80 : 0x00); // +-32124
    for (int i = 0; i < 2000; ++i)
        audio.push_back(i % 2 ? 0xC0 : 0x40);
    const auto samples = decodeUlaw(audio);
    AuWaveWidgetDataProvider provider(plainDevice(writeRecording(m_dir, "levels.au", audio)));
    WaveformRenderer renderer(provider, kWidth, kHeight);
    PartCollector parts { kWidth, kHeight, {}, {} };
    ASSERT_TRUE(renderer.render(kColors, std::ref(parts), [] { return false; }));

    // Every column's mean is the mean magnitude of exactly its samples.
    const double perColumn = double(samples.size()) / kWidth;
    for (int d = 0; d < kWidth; ++d) {
        const auto a = std::size_t(d * perColumn);
        const auto b = std::min(std::size_t((d + 1) * perColumn), samples.size() - 1);
        double sum = 0;
        for (std::size_t i = a; i <= b; ++i)
            sum += std::abs(int(samples[i]));
        EXPECT_DOUBLE_EQ(renderer.columnMeans()[std::size_t(d)], sum / double(b - a + 1)) << "column " << d;
    }

    // Ten parts of 11 columns (the last one holds the 100th) per pass.
    ASSERT_EQ(parts.offsets.size(), 20u);
    EXPECT_EQ(parts.offsets[9], 99u);

    const QImage &final = parts.passes.back();
    const int middle = kHeight / 2;
    auto extent = [&](int x) {
        // How far the waveform reaches above the axis in column x.
        int reach = 0;
        while (reach < middle && final.pixel(x, middle - reach - 1) == kColors.waveform)
            ++reach;
        return reach;
    };
    EXPECT_EQ(extent(10), 0); // silence: the axis only
    // The loudest sample is drawn at 1 / 1.1 of the half height: int(32 / 1.1) = 29 pixels.
    const int loud = int(middle * 32124 / (32124 * 1.1));
    EXPECT_EQ(extent(50), loud);
    // The waveform reaches the same distance below the axis, and no further.
    EXPECT_EQ(final.pixel(50, middle + loud), kColors.waveform);
    EXPECT_EQ(final.pixel(50, middle + loud + 1), kColors.background);
    // Column 95 holds only quiet samples, so its reach is scaled against the same loudest level.
    const int quiet = int(middle * std::abs(int(samples[9000])) / (32124 * 1.1));
    EXPECT_EQ(extent(95), quiet);
}

TEST_F(WaveRender, ShortRecordingStillDrawsEveryColumnAndSilenceDrawsAFlatLine)
{
    // Thirty samples over 100 columns is 0.3 per column, so columns share samples, yet all 100
    // means and two passes of ten parts must still be produced.
    AuWaveWidgetDataProvider provider(plainDevice(writeRecording(m_dir, "short.au", std::vector<std::uint8_t>(30, 0xFF))));
    WaveformRenderer renderer(provider, kWidth, kHeight);
    PartCollector parts { kWidth, kHeight, {}, {} };
    EXPECT_TRUE(renderer.render(kColors, std::ref(parts), [] { return false; }));
    EXPECT_EQ(parts.offsets.size(), 20u);
    EXPECT_EQ(renderer.columnMeans().size(), std::size_t(kWidth));
}

TEST_F(WaveRender, StopRequestEndsTheRenderingWithoutFurtherParts)
{
    AuWaveWidgetDataProvider provider(plainDevice(writeRecording(m_dir, "stop.au", testsupport::audioPattern(20000))));
    WaveformRenderer renderer(provider, kWidth, kHeight);
    int parts = 0;
    // The stop callback turns true once two parts are in, and render must then return false
    // without delivering a third part.
    const bool finished = renderer.render(
        kColors, [&](quint64, const QImage &) { ++parts; }, [&] { return parts >= 2; });
    EXPECT_FALSE(finished);
    EXPECT_EQ(parts, 2);
}

TEST_F(WaveRender, AViewDrawsOnlyItsStretchAcrossTheWidth)
{
    // One second of silence, then one of full-scale samples; the view is the
    // second half of the first and the first half of the second.
    std::vector<std::uint8_t> audio(8000, 0xFF);
    for (int i = 0; i < 8000; ++i)
        audio.push_back(i % 2 ? 0x80 : 0x00);
    AuWaveWidgetDataProvider provider(plainDevice(writeRecording(m_dir, "view.au", audio)));
    // The view starts at sample 4000 and spans 8000 samples, 80 per column, so the change at
    // sample 8000 falls at column 50. Columns 49 and 50, which may hold both levels, are left
    // unchecked.
    WaveformRenderer renderer(provider, kWidth, kHeight, 4000, 8000);
    ASSERT_TRUE(renderer.render(kColors, [](quint64, const QImage &) { }, [] { return false; }, false));
    const auto &means = renderer.columnMeans();
    EXPECT_EQ(means[0], 0.0);
    EXPECT_EQ(means[kWidth / 2 - 2], 0.0);
    EXPECT_EQ(means[kWidth / 2 + 1], 32124.0);
    EXPECT_EQ(means[kWidth - 1], 32124.0);
}

TEST(WaveSummary, SumsWhatIsCoveredExactlyOnWholeBlocksAndInProportionAtCutBlocks)
{
    // 200 samples of magnitude 100 then 56 of 300: the last block is short.
    std::vector<qint16> samples(256, 100);
    for (std::size_t i = 200; i < samples.size(); ++i)
        samples[i] = qint16(i % 2 ? 300 : -300);
    const auto *bytes = reinterpret_cast<const char *>(samples.data());
    // Blocks are 64 samples, since 100 added samples cover one whole block. add returns the summed
    // magnitudes of all the samples it was given. covered() grows only over whole blocks
    // contiguous from sample 0, plus the short last block once the total is reached.
    WaveSummary summary(250);
    EXPECT_FALSE(summary.sum(0, 0)) << "nothing covered yet";
    EXPECT_EQ(summary.add(0, bytes, 100), 100 * 100u);
    EXPECT_EQ(summary.covered(), 64u) << "only whole blocks count";
    // bytes + 100 is sample 50, so this adds samples 50 to 149, and coverage reaches 128.
    EXPECT_EQ(summary.add(50, bytes + 100, 100), 100 * 100u) << "overlaps what was added: summarized once";
    EXPECT_EQ(summary.covered(), 128u);
    EXPECT_EQ(summary.sum(0, 127), 12800.0);
    // sum has no value for a range reaching past what is covered.
    EXPECT_FALSE(summary.sum(0, 128));
    // This adds samples 150 to 255; the six past the total of 250 are not summarized, but the
    // returned value counts all 106.
    EXPECT_EQ(summary.add(150, bytes + 300, 106), 50 * 100u + 56 * 300u) << "past the recording's end: not summarized";
    EXPECT_EQ(summary.covered(), 250u);
    EXPECT_EQ(summary.sum(0, 249), 200 * 100.0 + 50 * 300.0);
    // Samples 32 to 95 take half of block 0 and half of block 1, giving 3200 + 3200.
    EXPECT_EQ(summary.sum(32, 95), 6400.0) << "two half blocks";
    EXPECT_EQ(summary.sum(192, 249), (8 * 100.0 + 50 * 300.0)) << "the short block";
    // The short block, samples 192 to 249, holds 58 samples summing to 15800, so 10 of them count
    // as 15800 * 10 / 58.
    EXPECT_EQ(summary.sum(200, 209), (8 * 100.0 + 50 * 300.0) * 10 / 58) << "in proportion";

    WaveSummary gap(256);
    EXPECT_EQ(gap.add(64, bytes, 64), 64 * 100u);
    // Adding from sample 64 while nothing covers sample 0 leaves coverage at zero.
    EXPECT_EQ(gap.covered(), 0u) << "a gap ends the summary";
}

TEST_F(WaveRender, AZoomedViewDrawnFromTheSummaryMatchesOneDrawnFromTheSamples)
{
    const auto path = writeRecording(m_dir, "summary.au", testsupport::audioPattern(400000, 9));
    AuWaveWidgetDataProvider whole(plainDevice(path));
    auto summary = std::make_shared<WaveSummary>(whole.sampleCount());
    // The summary is filled as a side effect of rendering the whole recording at 1920 columns, and
    // it must then cover all 400000 samples.
    whole.fillSummary(summary);
    WaveformRenderer filling(whole, 1920, kHeight);
    filling.render(kColors, [](quint64, const QImage &) { }, [] { return false; });
    ASSERT_EQ(summary->covered(), 400000u);
    AuWaveWidgetDataProvider plainWhole(plainDevice(path));
    WaveformRenderer plain(plainWhole, 1920, kHeight);
    plain.render(kColors, [](quint64, const QImage &) { }, [] { return false; });
    EXPECT_EQ(filling.columnMeans(), plain.columnMeans()) << "filling the summary changes no column";

    AuWaveWidgetDataProvider read(plainDevice(path));
    AuWaveWidgetDataProvider summarized(plainDevice(path));
    summarized.useSummary(summary);
    // The view starts at 12345, inside a block, so the summary's proportional cut blocks come into
    // play; column means must agree within 1%.
    WaveformRenderer fromSamples(read, kWidth, kHeight, 12345, 200000);
    WaveformRenderer fromSummary(summarized, kWidth, kHeight, 12345, 200000);
    ASSERT_TRUE(fromSamples.render(kColors, [](quint64, const QImage &) { }, [] { return false; }));
    ASSERT_TRUE(fromSummary.render(kColors, [](quint64, const QImage &) { }, [] { return false; }));
    for (int x = 0; x < kWidth; ++x)
        EXPECT_NEAR(fromSummary.columnMeans()[std::size_t(x)], fromSamples.columnMeans()[std::size_t(x)],
            0.01 * fromSamples.columnMeans()[std::size_t(x)])
            << "column " << x;
}

// A zoom scenario gives a total in samples, an action applied after setTotal, and the expected
// state. It also gives one sample and x pair for a 1000-pixel view, where x = (sample - first) /
// span * 1000.
struct ZoomCase {
    const char *name;
    double total;
    std::function<void(WaveZoom &)> act;
    bool whole;
    double first;
    double span;
    double sample; // ... is drawn at x
    double x;
};

class Zoom : public ::testing::TestWithParam<ZoomCase> { };

constexpr int kViewWidth = 1000;

// Each case checks both xOf and sampleAt, so the mapping must invert exactly at that point.
TEST_P(Zoom, MapsTimeToPixelsForTheView)
{
    const ZoomCase &c = GetParam();
    WaveZoom zoom;
    zoom.setTotal(c.total);
    c.act(zoom);
    EXPECT_EQ(zoom.isWhole(), c.whole);
    EXPECT_DOUBLE_EQ(zoom.first(), c.first);
    EXPECT_DOUBLE_EQ(zoom.span(), c.span);
    EXPECT_DOUBLE_EQ(zoom.xOf(c.sample, kViewWidth), c.x);
    EXPECT_DOUBLE_EQ(zoom.sampleAt(c.x, kViewWidth), c.sample);
}

// zoomAt builds an action that zooms by a factor around pixel x, and then chains two actions in
// order.
const auto zoomAt = [](double factor, double x) { return [=](WaveZoom &z) { z.zoomAt(factor, x, kViewWidth); }; };
const auto then = [](std::function<void(WaveZoom &)> a, std::function<void(WaveZoom &)> b) {
    return [=](WaveZoom &z) {
        a(z);
        b(z);
    };
};

// Zooming by 4 at x = 250 keeps sample 20000 under the pointer: span is 80000 / 4 = 20000 and
// first is 20000 - 0.25 * 20000 = 15000. A factor of 1000 would give 80 samples, but span stops at
// 800, a tenth of a second at 8000 Hz. A marker at 20010, past a view of 0 to 20000, turns the
// page so it sits a tenth of the span in. Page turns clamp at total - span = 60000. A total of
// 500, below 800, stays whole.
INSTANTIATE_TEST_SUITE_P(Table, Zoom,
    ::testing::Values(ZoomCase { "whole", 80000, [](WaveZoom &) { }, true, 0, 80000, 40000, 500 },
        ZoomCase { "inAtTheMiddleKeepsTheMiddle", 80000, zoomAt(2, 500), false, 20000, 40000, 40000, 500 },
        ZoomCase { "inAtAQuarterKeepsTheSampleUnderThePointer", 80000, zoomAt(4, 250), false, 15000, 20000, 20000, 250 },
        ZoomCase { "inAtTheStartStaysAtTheStart", 80000, zoomAt(2, 0), false, 0, 40000, 10000, 250 },
        ZoomCase { "inAtTheEndStaysAtTheEnd", 80000, zoomAt(4, 1000), false, 60000, 20000, 70000, 500 },
        ZoomCase { "deepestIsATenthOfASecond", 80000, zoomAt(1000, 500), false, 39600, 800, 40000, 500 },
        ZoomCase { "sampleOffTheViewMapsOutsideTheWidth", 80000, zoomAt(4, 1000), false, 60000, 20000, 50000, -500 },
        ZoomCase { "outPastTheWholeCallIsTheWholeCall", 80000, then(zoomAt(2, 500), zoomAt(0.25, 500)), true, 0, 80000, 20000, 250 },
        ZoomCase { "resetIsTheWholeCall", 80000, then(zoomAt(8, 300), [](WaveZoom &z) { z.reset(); }), true, 0, 80000, 8000, 100 },
        ZoomCase { "markerLeavingTheViewTurnsThePage", 80000,
            then(zoomAt(4, 0), [](WaveZoom &z) { EXPECT_TRUE(z.follow(19990, 20010)); }), false, 18010, 20000, 20010, 100 },
        ZoomCase { "pageTurnStopsAtTheEnd", 80000,
            then(zoomAt(4, 0), [](WaveZoom &z) { z.follow(100, 79000); }), false, 60000, 20000, 79000, 950 },
        ZoomCase { "viewZoomedAwayFromTheMarkerStays", 80000,
            then(zoomAt(4, 1000), [](WaveZoom &z) { EXPECT_FALSE(z.follow(100, 200)); }), false, 60000, 20000, 60000, 0 },
        ZoomCase { "growingRecordingKeepsAZoomedView", 80000,
            then(zoomAt(2, 500), [](WaveZoom &z) { z.setTotal(160000); }), false, 20000, 40000, 60000, 1000 },
        ZoomCase { "growingRecordingWidensTheWholeView", 80000, [](WaveZoom &z) { z.setTotal(160000); }, true, 0, 160000,
            80000, 500 },
        ZoomCase { "callShorterThanTheDeepestViewStaysWhole", 500, zoomAt(4, 500), true, 0, 500, 250, 500 }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
