/*
 * Measures the playback filter that cuts frequency bands. Pure tones at 8000 Hz go through a
 * TestPostprocessor built from a band setting, and their level after the filter's start-up is
 * compared in dB with their level before. Further tests check that disabled bands leave samples
 * unchanged and that passed tones come out delayed by half the FIR's taps and scaled by its pass
 * gain. They also check that block size does not change the output, and that bands saved in the
 * program settings reach both a standalone postprocessor and a playing decoder after a reload.
 */
#include "AuConverterIODevice.h"
#include "FilterBandSettings.h"
#include "FilterTestSupport.h"
#include "PlaybackTestSupport.h"
#include "ProgramSettings.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace playbacktest;

namespace {

constexpr int kLength = 16000; // two seconds
constexpr int kDelay = AuFilter_FIR::kTaps / 2;
// The first 2000 samples, a quarter second at 8000 Hz, are left out of every measurement.
constexpr std::size_t kSettled = 2000; // past the filter's start-up

/// Output level of a tone relative to its input level, in dB.
double gainOf(const FilterBands &setting, double hertz)
{
    // The lambda captures the setting by value, so every call returns the same bands.
    TestPostprocessor filter([setting] { return setting; });
    const auto input = tone(hertz, 10000, kLength);
    const auto output = filtered(filter, input);
    // RMS of samples 2000 to 14000 of the output over that of the input, in dB.
    return decibels(rms(output, kSettled, kLength - kSettled) / rms(input, kSettled, kLength - kSettled));
}

struct GainCase {
    const char *name;
    FilterBands setting;
    double hertz;
    double minDb;
    double maxDb;
};

class FilterGain : public ::testing::TestWithParam<GainCase> { };

TEST_P(FilterGain, MeasuredLevel)
{
    const GainCase &c = GetParam();
    const double db = gainOf(c.setting, c.hertz);
    EXPECT_GE(db, c.minDb);
    EXPECT_LE(db, c.maxDb);
}

// Truncation to whole samples may leave nothing at all of a cut tone.
const double kSilent = -std::numeric_limits<double>::infinity();
const double kPassDb = decibels(AuFilter_FIR::kPassGain); // about -1.9 dB
const FilterBand kBand { true, 1900, 2200 };
const FilterBand kLowBand { true, 500, 700 };

// A cut tone must measure at most -40 dB, with no lower bound, because an all-zero output gives
// log10(0) = -infinity. A passed tone must lie within 0.3 dB of the pass gain.
INSTANTIATE_TEST_SUITE_P(Tones, FilterGain,
    ::testing::Values(GainCase { "insideBand", bands({ kBand }), 2000, kSilent, -40 },
        GainCase { "insideBandNearEdge", bands({ kBand }), 1960, kSilent, -40 },
        GainCase { "wellOutsideBand", bands({ kBand }), 1000, kPassDb - 0.3, kPassDb + 0.3 },
        GainCase { "twoBandsFirst", bands({ kBand, kLowBand }), 2050, kSilent, -40 },
        GainCase { "twoBandsSecond", bands({ kBand, kLowBand }), 600, kSilent, -40 },
        GainCase { "twoBandsBetween", bands({ kBand, kLowBand }), 1300, kPassDb - 0.3, kPassDb + 0.3 },
        // Enabled but empty: nothing cut, yet the filter runs at its pass gain.
        GainCase { "invertedBand", bands({ { true, 2200, 1900 } }), 2000, kPassDb - 0.3, kPassDb + 0.3 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Filter, NoBandEnabledLeavesSamplesUntouched)
{
    TestPostprocessor filter([] { return FilterBands {}; });
    const auto input = tone(2000, 10000, 5000);
    // With no band enabled, the output must equal the input exactly, sample for sample.
    EXPECT_EQ(filtered(filter, input), input);
    EXPECT_FALSE(filter.anyBandEnabled());
}

TEST(Filter, PassedToneIsDelayedByHalfTheTaps)
{
    TestPostprocessor filter([] { return bands({ kBand }); });
    const auto input = tone(1000, 10000, kLength);
    const auto output = filtered(filter, input);
    double worst = 0;
    // Compares each settled output sample with the input sample kDelay earlier, scaled by
    // kPassGain; the worst difference must stay under 100, which is 1 % of the 10000 amplitude.
    for (std::size_t n = kSettled; n < kLength; ++n)
        worst = std::max(worst, std::abs(double(output[n]) - AuFilter_FIR::kPassGain * input[n - kDelay]));
    EXPECT_LT(worst, 10000 * 0.01); // within 1 % of the amplitude
}

TEST(Filter, BlockSizeDoesNotChangeTheOutput)
{
    // The output device may ask for less than a whole filter block.
    const auto input = tone(1000, 10000, 9000);
    TestPostprocessor whole([] { return bands({ kBand }); });
    TestPostprocessor small([] { return bands({ kBand }); });
    // Blocks of 1023 samples against blocks of 160: the filter must carry its history across block
    // boundaries, so the two outputs may differ by at most one.
    const auto a = filtered(whole, input, 1023);
    const auto b = filtered(small, input, 160);
    for (std::size_t n = 0; n < a.size(); ++n)
        ASSERT_NEAR(a[n], b[n], 1) << "sample " << n;
}

TEST(Filter, LastShortBlockWritesOnlyItsOwnSamples)
{
    TestPostprocessor filter([] { return bands({ kBand }); });
    std::vector<std::int16_t> buffer(600, 1000);
    // 600 samples of 1000 are followed by 100 guard samples; process is given only 1200 bytes, so
    // the guard must come back unchanged.
    buffer.resize(700, 12345); // a guard the filter must not touch
    filter.process(0, reinterpret_cast<char *>(buffer.data()), 2 * 600);
    for (std::size_t n = 600; n < 700; ++n)
        ASSERT_EQ(buffer[n], 12345);
}

class FilterSettings : public ::testing::Test {
protected:
    // Clears the saved bands before each test, so one test's settings never reach the next.
    void SetUp() override { saveFilterBands(FilterBands {}); }
};

// The test expects band 0 to read back as saved, band 1 to be disabled by "x" yet keep 1900 to
// 2200, and band 2 to be enabled by "7" with those same frequencies. Bands 3 and 4, absent from
// every list, must equal a default FilterBand.
TEST_F(FilterSettings, ShortAndBrokenListsFallBackToDefaults)
{
    Settings::Filters::saveFiltersEnabled({ "1", "x", "7" });
    Settings::Filters::saveFiltersMinFreq({ "300", "oops" });
    Settings::Filters::saveFiltersMaxFreq({ "400" });
    const FilterBands got = readFilterBands();
    EXPECT_EQ(got[0], (FilterBand { true, 300, 400 }));
    EXPECT_EQ(got[1], (FilterBand { false, 1900, 2200 }));
    EXPECT_EQ(got[2], (FilterBand { true, 1900, 2200 }));
    EXPECT_EQ(got[3], FilterBand {});
    EXPECT_EQ(got[4], FilterBand {});
}

TEST_F(FilterSettings, SavedBandsReadBackAndDriveThePostprocessor)
{
    FilterBands setting = bands({ { false, 100, 200 }, { true, 2900, 3100 } });
    saveFilterBands(setting);
    EXPECT_EQ(readFilterBands(), setting);
    // Five entries, one per band, with "1" only for the enabled second band.
    EXPECT_EQ(Settings::Filters::readFiltersEnabled(), (QStringList { "0", "1", "0", "0", "0" }));

    // readFilterBands is the source itself, so the postprocessor reads the saved settings on its
    // own.
    TestPostprocessor filter(readFilterBands);
    EXPECT_TRUE(filter.anyBandEnabled());
    const auto input = tone(3000, 10000, kLength);
    EXPECT_LT(decibels(rms(filtered(filter, input), kSettled, kLength - kSettled) / rms(input, kSettled, kLength - kSettled)), -40);
}

TEST_F(FilterSettings, BandEnabledInTheSettingsCutsTheNextBlockOfAPlayingDevice)
{
    // What the preferences' settingsChanged() sets off in the player:
    // saved bands, then a reload on the playing device.
    testsupport::TempDir dir;
    // Four seconds of a 1000 Hz tone; the two reads of 8000 samples take the first two seconds.
    const auto input = tone(1000, 10000, 4 * 8000);
    const auto path = writeRecording(dir, "tone.au", toUlaw(input));
    AuConverterIODevice device(QString::fromStdString(path.string()), nullptr, true,
        std::make_shared<TestPostprocessor>(readFilterBands));
    ASSERT_TRUE(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    const auto readSamples = [&device](std::size_t count) {
        QByteArray bytes;
        while (bytes.size() < qsizetype(count * 2)) {
            const QByteArray block = device.read(qint64(count * 2) - bytes.size());
            if (block.isEmpty())
                break;
            bytes += block;
        }
        std::vector<std::int16_t> samples(std::size_t(bytes.size()) / 2);
        std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
        return samples;
    };
    // The tone's own level: µ-law's quantisation noise (about 38 dB down) is
    // broadband and passes the band, so a plain RMS would measure the noise.
    const auto toneLevel = [](const std::vector<std::int16_t> &samples, std::size_t first) {
        // Correlates the samples with a 1000 Hz cosine and sine from sample first on. Twice the
        // magnitude divided by the count gives the tone's amplitude, so the 10000-amplitude input
        // measures about 10000.
        double re = 0, im = 0;
        for (std::size_t n = first; n < samples.size(); ++n) {
            const double phase = 2 * M_PI * 1000.0 * double(n) / 8000.0;
            re += samples[n] * std::cos(phase);
            im += samples[n] * std::sin(phase);
        }
        return 2 * std::hypot(re, im) / double(samples.size() - first);
    };
    const double inputLevel = toneLevel(input, 0);

    const auto before = readSamples(8000);
    ASSERT_EQ(before.size(), 8000u);
    // No band is enabled before the save, because SetUp cleared them, so the tone passes within 3
    // dB.
    EXPECT_GT(decibels(toneLevel(before, kSettled) / inputLevel), -3);

    saveFilterBands(bands({ { true, 900, 1100 } }));
    // The new band, 900 to 1100 Hz, covers the tone; after reloadPostprocessor the next 8000
    // samples, past their start-up, must be at least 40 dB down.
    device.reloadPostprocessor();
    const auto after = readSamples(8000);
    ASSERT_EQ(after.size(), 8000u);
    EXPECT_LT(decibels(toneLevel(after, kSettled) / inputLevel), -40);
}

} // namespace
