/*
 * Tests the time-stretch stage that plays a decoded recording faster or slower. Each test writes
 * synthetic 16-bit audio as a µ-law .au file in a temporary directory. It opens an
 * AuConverterIODevice decoder over that file, then a TimeStretchDevice reading from the decoder,
 * both read-only and unbuffered and in that order. The stretched output is drained with readAll
 * and checked against the input: its length scales by one over the speed, the tone keeps its
 * pitch, decoder filters still act, and delivered byte counts map back to recording byte
 * positions, where one second is 2 * kRate bytes.
 */
#include "AuConverterIODevice.h"
#include "FilterTestSupport.h"
#include "PlaybackTestSupport.h"
#include "TempDir.h"
#include "TimeStretchDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace playbacktest;

namespace {

constexpr int kRate = 8000;

/// Reads `device` until it delivers nothing; the samples.
std::vector<std::int16_t> readAll(QIODevice &device, qint64 limit = qint64(1) << 40)
{
    std::vector<std::int16_t> samples;
    char block[AuConverterIODevice::kPlaybackBlock];
    for (qint64 n; qint64(samples.size()) * 2 < limit && (n = device.read(block, sizeof block)) > 0;) {
        const std::size_t at = samples.size();
        samples.resize(at + std::size_t(n / 2));
        std::memcpy(samples.data() + at, block, std::size_t(n / 2) * 2);
    }
    return samples;
}

class Stretch : public ::testing::Test {
protected:
    /// A decoder of `audio` with `filters`, and the stretch stage over it.
    void open(const std::vector<std::int16_t> &audio,
        std::shared_ptr<AuConverterIODevice::Postprocessor> filters = {})
    {
        // The input passes through µ-law, so the decoder delivers the quantized input rather than
        // the input itself.
        const auto path = writeRecording(m_dir, "stretch.au", toUlaw(audio));
        m_decoder = std::make_unique<AuConverterIODevice>(
            QString::fromStdString(path.string()), nullptr, true, std::move(filters));
        ASSERT_TRUE(m_decoder->open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        // The stretch stage is given a raw pointer to the decoder; members are destroyed in
        // reverse order, so m_stretch goes before m_decoder and both go before m_dir.
        m_stretch = std::make_unique<TimeStretchDevice>(m_decoder.get());
        ASSERT_TRUE(m_stretch->open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    }

    testsupport::TempDir m_dir;
    std::unique_ptr<AuConverterIODevice> m_decoder;
    std::unique_ptr<TimeStretchDevice> m_stretch;
};

class StretchSpeeds : public Stretch, public ::testing::WithParamInterface<double> { };

TEST_P(StretchSpeeds, ToneLastsOneOverTheSpeedAtItsOwnPitchAndEndsAtTheRecordingsEnd)
{
    const double speed = GetParam();
    const auto input = tone(1000, 10000, 4 * kRate);
    open(input);
    m_stretch->setSpeed(speed);
    const auto output = readAll(*m_stretch);

    // At speed 0.5 the 32000 input samples should give about 64000 output samples, within 0.5% of
    // the input length, that is 160 samples.
    EXPECT_NEAR(double(output.size()), double(input.size()) / speed, double(input.size()) * 0.005);
    // The pitch is measured over the middle half of the output, away from both ends.
    EXPECT_NEAR(toneFrequency(output, output.size() / 4, output.size() / 2), 1000.0, 5.0)
        << "the pitch is kept";
    EXPECT_TRUE(m_decoder->atEnd());
    EXPECT_EQ(m_stretch->deliveredBytes(), qint64(2 * output.size()));
    EXPECT_NEAR(double(m_stretch->recordingPosition(m_stretch->deliveredBytes())), double(m_decoder->size()),
        double(m_decoder->size()) * 0.005)
        << "the last sample played is the recording's last";
}

// Speed 1.0 is left out because normal speed is checked for exact pass-through separately.
INSTANTIATE_TEST_SUITE_P(Steps, StretchSpeeds, ::testing::Values(0.5, 0.75, 1.25, 1.5, 1.75, 2.0));

TEST_F(Stretch, NormalSpeedPassesTheDecodedAudioThroughUntouched)
{
    const auto input = tone(440, 12000, 2 * kRate);
    open(input);
    EXPECT_EQ(readAll(*m_stretch), decodeUlaw(toUlaw(input)));
}

TEST_F(Stretch, SpeedIsHeldToItsRange)
{
    open(tone(440, 12000, kRate));
    m_stretch->setSpeed(4.0);
    // 4.0 and 0.1 lie outside the range, so each must be clamped to the nearer limit exactly.
    EXPECT_EQ(m_stretch->speed(), TimeStretchDevice::kMaxSpeed);
    m_stretch->setSpeed(0.1);
    EXPECT_EQ(m_stretch->speed(), TimeStretchDevice::kMinSpeed);
}

TEST_F(Stretch, BandRejectFiltersStillCutTheStretchedAudio)
{
    const auto input = tone(1000, 10000, 4 * kRate);
    // The reject band of 900 to 1100 Hz surrounds the 1000 Hz tone and is given to the decoder,
    // not to the stretch stage.
    open(input, std::make_shared<TestPostprocessor>([] { return bands({ { true, 900, 1100 } }); }));
    m_stretch->setSpeed(1.5);
    const auto output = readAll(*m_stretch);
    // This keeps output.size() - kRate from wrapping around as an unsigned value.
    ASSERT_GT(output.size(), std::size_t(kRate));
    // Half a second is skipped at the start, and the rest must be at least 30 dB below the input's
    // RMS.
    EXPECT_LT(decibels(rms(output, kRate / 2, output.size() - kRate) / rms(input, 0, input.size())), -30);
}

/// Second k of the recording is a tone of 400 + 200 k Hz: what is heard
/// tells where in the recording it comes from.
double secondTone(qint64 second)
{
    // Second 0 is 400 Hz and second 11 is 2600 Hz.
    return 400.0 + 200.0 * double(second);
}

TEST_F(Stretch, PlayedBytesMapToTheRecordingPositionWhoseSoundTheyCarry)
{
    std::vector<std::int16_t> input;
    for (int second = 0; second < 12; ++second) {
        const auto part = tone(secondTone(second), 10000, kRate);
        input.insert(input.end(), part.begin(), part.end());
    }
    open(input);
    // A jump, a stretch at 1.5x, then 2x from the middle of a second on.
    ASSERT_TRUE(m_stretch->seekRecording(2 * 2 * kRate));
    m_stretch->setSpeed(1.5);
    auto output = readAll(*m_stretch, 2 * 3 * kRate);
    m_stretch->setSpeed(2.0);
    const auto rest = readAll(*m_stretch);
    output.insert(output.end(), rest.begin(), rest.end());

    int checked = 0;
    constexpr std::size_t kWindow = kRate / 20;
    // Windows of 400 samples (50 ms) are taken every 800 samples (0.1 s). Each window's centre
    // byte is mapped back to its recording byte position, and position / (2 * kRate) gives the
    // second whose tone is expected.
    for (std::size_t at = 0; at + kWindow < output.size(); at += kRate / 10) {
        const qint64 position = m_stretch->recordingPosition(qint64(at + kWindow / 2) * 2);
        const double intoSecond = double(position % (2 * kRate)) / (2 * kRate);
        if (intoSecond < 0.15 || intoSecond > 0.85)
            continue; // near a change of tone the window holds both
        const double expected = secondTone(position / (2 * kRate));
        EXPECT_NEAR(toneFrequency(output, at, kWindow), expected, expected * 0.03) << "output sample " << at;
        ++checked;
    }
    // This guards against the edge skip discarding nearly every window.
    EXPECT_GT(checked, 20);
    // A position one sample past the end must be refused.
    EXPECT_FALSE(m_stretch->seekRecording(m_decoder->size() + 2)) << "out of range: refused";
}

} // namespace
