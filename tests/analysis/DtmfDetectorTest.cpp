#include "DtmfDetector.h"
#include "ReferenceSignals.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using refsignals::Samples;

namespace {

std::optional<std::string> detect(const Samples &samples, const DtmfSettings &settings = {})
{
    const auto x = refsignals::throughUlaw(samples);
    return detectDtmf(x.data(), static_cast<std::int64_t>(x.size()), settings);
}

Samples tones(const std::string &digits, int levelDbm0 = -10, int onMs = 70, int offMs = 70, int twistDb = 0)
{
    return refsignals::dtmf({digits, levelDbm0, twistDb, onMs, offMs});
}

} // namespace

TEST(DtmfDetector, DigitStringsTheRulesAcceptOrReject)
{
    struct Case {
        const char *sent;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {"1234", "1234"},
        {"0123456789", "0123456789"},
        {"555", "555"},
        {"123#45", "123#45"}, // six characters may hold any key
        {"*#0ABCD", "*#0ABCD"},
        {"12", std::nullopt}, // too short to be dialling
        {"7", std::nullopt},
        {"12#4", std::nullopt}, // three to five with a signalling key
        {"*73", std::nullopt},
        {"A12", std::nullopt},
        {"9D999", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sent);
        Samples s;
        refsignals::appendSilence(s, 800);
        const auto digits = tones(c.sent);
        s.insert(s.end(), digits.begin(), digits.end());
        refsignals::appendSilence(s, 800);
        EXPECT_EQ(detect(s), c.found);
        EXPECT_EQ(dtmfFound(detect(s)), c.found.has_value());
    }
}

TEST(DtmfDetector, ToneMustCoverTwoBlocks)
{
    // With blocks of 200 samples, a 25 ms tone fits inside one block and is
    // never counted; a 50 ms tone on block boundaries covers two.
    EXPECT_EQ(detect(tones("1234", -10, 25, 25)), std::nullopt);
    EXPECT_EQ(detect(tones("1234", -10, 50, 50)), "1234");

    // A longer minimum tone length needs a third block (and measures over 400 samples).
    DtmfSettings longer;
    longer.minToneLength = 400;
    EXPECT_EQ(detect(tones("1234", -10, 50, 50), longer), std::nullopt);
    EXPECT_EQ(detect(tones("1234", -10, 75, 75), longer), "1234");
}

TEST(DtmfDetector, LevelsTwistAndNoise)
{
    struct Case {
        int level;
        int twist;
        float noiseDbm0; // 0: none
        bool found;
    };
    const Case cases[] = {
        {-3, 0, 0, true},   {-25, 0, 0, true},  {-35, 0, 0, true},  {-10, 4, 0, true},
        {-10, -8, 0, true}, {-10, 0, -30, true}, // 20 dB SNR
        {-50, 0, 0, false}, // band total under the floor however clean
        {-60, 0, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " twist " << c.twist << " noise " << c.noiseDbm0);
        Samples s;
        refsignals::appendSilence(s, 400);
        const auto digits = tones("5551234", c.level, 60, 60, c.twist);
        s.insert(s.end(), digits.begin(), digits.end());
        refsignals::appendSilence(s, 400);
        if (c.noiseDbm0 != 0)
            refsignals::addNoise(s, c.noiseDbm0, 7);
        EXPECT_EQ(detect(s), c.found ? std::optional<std::string>("5551234") : std::nullopt);
    }
}

TEST(DtmfDetector, InterdigitDelayEndsTheDialling)
{
    Samples s = tones("123");
    refsignals::appendSilence(s, 6 * 8000);
    const auto later = tones("456");
    s.insert(s.end(), later.begin(), later.end());
    refsignals::appendSilence(s, 400);

    EXPECT_EQ(detect(s), "123");
    DtmfSettings patient;
    patient.interdigitDelay = 8.0f;
    EXPECT_EQ(detect(s, patient), "123456");
    patient.interdigitDelay = 0.05f; // shorter than one tone and gap: only the first digit
    EXPECT_EQ(detect(s, patient), std::nullopt);
}

TEST(DtmfDetector, QuietDigitAmongLoudOnesIsDropped)
{
    // A digit far below the others (crosstalk) fails the share of the average energy.
    Samples s = tones("12", -8);
    const auto quiet = tones("9", -30);
    const auto rest = tones("34", -8);
    s.insert(s.end(), quiet.begin(), quiet.end());
    s.insert(s.end(), rest.begin(), rest.end());
    EXPECT_EQ(detect(s), "1234");
}

namespace {

/// Block settings of a case: chunk, step and minimum tone length.
struct BlockCase {
    int chunk;
    int step;
    int minToneLength;

    DtmfSettings settings() const
    {
        DtmfSettings s;
        s.chunkSize = chunk;
        s.step = step;
        s.minToneLength = minToneLength;
        return s;
    }
    std::string trace() const
    {
        return "chunk " + std::to_string(chunk) + " step " + std::to_string(step) + " tone "
            + std::to_string(minToneLength);
    }
};

} // namespace

TEST(DtmfDetector, OverlappingBlocksFindTheDigits)
{
    // Blocks that overlap are metered by sliding DFT bins instead of one
    // autocorrelation per block; both must see the same tones.
    const BlockCase cases[] = {{200, 100, 200}, {200, 20, 200}, {200, 1, 200}, {400, 50, 200}, {160, 40, 160}};
    Samples s;
    refsignals::appendSilence(s, 777);
    const auto digits = tones("5551234", -12, 70, 70);
    s.insert(s.end(), digits.begin(), digits.end());
    refsignals::appendSilence(s, 800);
    refsignals::addNoise(s, -40.0f, 5);
    for (const BlockCase &c : cases) {
        SCOPED_TRACE(c.trace());
        EXPECT_EQ(detect(s, c.settings()), "5551234");
    }
}

TEST(DtmfDetector, LongestAllowedBlocksAndToneLengths)
{
    // Keys held for seconds: blocks and tone lengths of up to 9999 samples
    // (1.25 s), one block per sample at worst. These settings used to cost
    // minutes per recording.
    Samples s;
    for (const char *key : {"1", "4", "7"}) {
        const auto held = tones(key, -10, 3000, 1500);
        s.insert(s.end(), held.begin(), held.end());
    }
    refsignals::addNoise(s, -45.0f, 9);
    for (const BlockCase &c : {BlockCase{9999, 200, 200}, BlockCase{9999, 200, 9999}, BlockCase{9999, 1, 9999}}) {
        SCOPED_TRACE(c.trace());
        EXPECT_EQ(detect(s, c.settings()), "147");
    }
}

TEST(DtmfDetector, StopEndsTheScan)
{
    Samples s = tones("5551234");
    refsignals::appendSilence(s, 5 * 8000);
    const auto x = refsignals::throughUlaw(s);
    int polls = 0;
    EXPECT_THROW(detectDtmf(x.data(), static_cast<std::int64_t>(x.size()), {}, [&] { return ++polls == 3; }),
                 AnalysisStopped);
    EXPECT_EQ(polls, 3);
    EXPECT_EQ(detectDtmf(x.data(), static_cast<std::int64_t>(x.size()), {}, [] { return false; }), "5551234");
}

TEST(DtmfDetector, ShortSignalsAndUnusableSettingsFindNothing)
{
    const auto s = tones("1234");
    const auto x = refsignals::throughUlaw(s);
    EXPECT_EQ(detectDtmf(x.data(), 200, {}), std::nullopt) << "not more than one chunk";
    EXPECT_EQ(detectDtmf(x.data(), 0, {}), std::nullopt);

    for (auto broken : {&DtmfSettings::chunkSize, &DtmfSettings::step, &DtmfSettings::minToneLength}) {
        DtmfSettings settings;
        settings.*broken = 0;
        EXPECT_EQ(detectDtmf(x.data(), static_cast<std::int64_t>(x.size()), settings), std::nullopt);
    }
    // Settings that would put blocks or the measurement window outside the
    // samples stay inside them (ASan checks the reads).
    DtmfSettings odd;
    odd.step = 130;
    odd.minToneLength = 900;
    odd.chunkSize = 170;
    EXPECT_NO_FATAL_FAILURE(detectDtmf(x.data(), static_cast<std::int64_t>(x.size()) - 37, odd));
    odd.step = 400;
    odd.minToneLength = 200;
    odd.chunkSize = 200;
    EXPECT_NO_FATAL_FAILURE(detectDtmf(x.data(), 650, odd));
}
