// Accuracy report: the share of spandsp-generated DTMF digit strings and
// caller-ID bursts that Tessmar's analysis decodes exactly, next to the share
// that spandsp's own receivers (dtmf_rx, adsi_rx) decode, over levels,
// signal-to-noise ratios, twist and tone lengths. Prints tables; not a test.

#include "BenchSignals.h"
#include "CallAnalysis.h"

#include <cstdio>
#include <random>
#include <string>

using refsignals::Samples;

namespace {

// Trials per row; each success moves a percentage by 2.5.
constexpr int kTrials = 40;

struct Score {
    int tessmar = 0;
    int spandsp = 0;
};

std::string randomDigits(std::mt19937 &rng, int count, bool anyKey)
{
    static const char kDigits[] = "0123456789";
    static const char kKeys[] = "0123456789*#ABCD";
    std::string s;
    for (int i = 0; i < count; ++i)
        s += anyKey ? kKeys[rng() % 16] : kDigits[rng() % 10];
    return s;
}

struct DtmfCondition {
    int levelDbm0 = -10;
    int twistDb = 0;
    int onMs = 70;
    int offMs = 70;
    double snrDb = 99; // 99: no noise
};

Score dtmfTrials(const DtmfCondition &c, unsigned seed)
{
    std::mt19937 rng(seed);
    Score score;
    const AnalysisConfiguration configuration;
    for (int t = 0; t < kTrials; ++t) {
        // Trials 0, 4, ..., 36 use any key, which is 10 of the 40 strings.
        const std::string digits = randomDigits(rng, 7, t % 4 == 0);
        Samples s;
        refsignals::appendSilence(s, 400 + int(rng() % 200)); // every alignment to the blocks
        const auto tones = refsignals::dtmf({digits, c.levelDbm0, c.twistDb, c.onMs, c.offMs});
        s.insert(s.end(), tones.begin(), tones.end());
        refsignals::appendSilence(s, 800);
        if (c.snrDb < 99) {
            // Signal level while a tone sounds: both tones.
            const double toneLevel = benchsignals::levelDbm0(
                refsignals::dtmf({"5", c.levelDbm0, c.twistDb, 200, 0}));
            // The noise sits snrDb below a lone 200 ms digit's level, so gaps and silence in the
            // trial do not pull the reference down.
            refsignals::addNoise(s, float(toneLevel - c.snrDb), int(rng() % 100000));
        }
        const auto codes = refsignals::toUlaw(s);
        const auto found = analyseSamples(configuration, codes.data(), std::int64_t(codes.size()));
        // Only an exact match of the whole string counts; one missed or extra key fails the trial.
        score.tessmar += found.dtmfDigits == digits;
        score.spandsp += refsignals::spandspDtmf(refsignals::ulawRoundTrip(s)) == digits;
    }
    return score;
}

std::string randomNumber(std::mt19937 &rng)
{
    // Ten digits: an area of 201 to 900, then 555, then 1000 to 9999; for example 201, 555 and
    // 1000 give 2015551000.
    return std::to_string(201 + rng() % 700) + "555" + std::to_string(1000 + rng() % 9000);
}

struct CidCondition {
    double levelDbm0 = -13;
    double snrDb = 99;
};

Score cidTrials(const CidCondition &c, unsigned seed)
{
    static const char *const kNames[] = {"SMITH JOHN", "NORTH BANK", "GARCIA MARY", "PARK HOTEL"};
    std::mt19937 rng(seed);
    Score score;
    const AnalysisConfiguration configuration;
    for (int t = 0; t < kTrials; ++t) {
        const std::string number = randomNumber(rng);
        const std::string name = kNames[rng() % 4];
        // Trials 0, 3, ..., 39 are SDMF, which is 14 of the 40.
        const bool sdmf = t % 3 == 0;
        std::vector<std::pair<std::uint8_t, std::string>> fields;
        // SDMF field types are never written into the expected bytes below; MDMF puts the name in
        // field 7.
        if (sdmf)
            fields = {{0, "03051234"}, {0, number}};
        else
            fields = {{1, "03051234"}, {2, number}, {7, name}};
        Samples burst = refsignals::classCallerId(sdmf ? 0x04 : 0x80, fields);
        // The gain in dB is the target minus the measured level, so the burst lands at levelDbm0
        // whatever level classCallerId produced.
        refsignals::scale(burst, c.levelDbm0 - benchsignals::levelDbm0(burst));
        const double burstLevel = benchsignals::levelDbm0(burst);
        Samples s;
        // A random lead of 800 to 4799 varies where the burst starts.
        refsignals::appendSilence(s, 800 + int(rng() % 4000));
        s.insert(s.end(), burst.begin(), burst.end());
        refsignals::appendSilence(s, 2000);
        if (c.snrDb < 99)
            refsignals::addNoise(s, float(burstLevel - c.snrDb), int(rng() % 100000));

        const auto codes = refsignals::toUlaw(s);
        const auto found = analyseSamples(configuration, codes.data(), std::int64_t(codes.size()));
        // SDMF carries no name, so the analysis must report the literal <UNDEFINED> for it.
        score.tessmar += found.callerNumber == number && found.callerName == (sdmf ? "<UNDEFINED>" : name);

        // Rebuilds the message bytes spandsp should report: the type, a length, then for each MDMF
        // field its type and length before the body; SDMF bodies are simply concatenated.
        std::vector<std::uint8_t> expected{std::uint8_t(sdmf ? 0x04 : 0x80), 0};
        for (const auto &[type, body] : fields) {
            if (!sdmf) {
                expected.push_back(type);
                expected.push_back(std::uint8_t(body.size()));
            }
            expected.insert(expected.end(), body.begin(), body.end());
        }
        // The length excludes the two header bytes. Example for MDMF with SMITH JOHN: 2 + (2+8) +
        // (2+10) + (2+10) = 36 bytes, so 34.
        expected[1] = std::uint8_t(expected.size() - 2);
        auto received = refsignals::spandspCallerId(refsignals::ulawRoundTrip(s));
        // Bytes past the expected message are dropped before comparing; a shorter result stays
        // short and fails.
        received.resize(std::min(received.size(), expected.size()));
        score.spandsp += received == expected;
    }
    return score;
}

void row(const char *label, const Score &s)
{
    std::printf("  %-28s Tessmar %5.1f %%   spandsp %5.1f %%\n", label, 100.0 * s.tessmar / kTrials,
                100.0 * s.spandsp / kTrials);
}

} // namespace

int main()
{
    char label[64];
    std::printf("DTMF: %d strings of 7 keys per row (every 4th with *#ABCD), 70 ms tones and gaps unless named\n",
                kTrials);
    std::printf(" level (low tone, clean)\n");
    for (int level = -10; level >= -45; level -= 5) {
        std::snprintf(label, sizeof label, "%d dBm0", level);
        // Seeds differ by section and row (-10 dBm0 gives 110), so rows use different strings, yet
        // every run repeats them.
        row(label, dtmfTrials({level, 0, 70, 70, 99}, unsigned(100 - level)));
    }
    std::printf(" signal-to-noise ratio (at -10 dBm0)\n");
    for (int snr : {30, 20, 15, 10, 5, 0}) {
        std::snprintf(label, sizeof label, "%d dB", snr);
        row(label, dtmfTrials({-10, 0, 70, 70, double(snr)}, unsigned(200 + snr)));
    }
    std::printf(" twist (high minus low tone, -10 dBm0)\n");
    for (int twist : {-8, -4, 4, 8}) {
        std::snprintf(label, sizeof label, "%+d dB", twist);
        row(label, dtmfTrials({-10, twist, 70, 70, 99}, unsigned(300 + twist)));
    }
    std::printf(" tone and gap length\n");
    for (int ms : {40, 50, 60, 75, 100}) {
        std::snprintf(label, sizeof label, "%d ms", ms);
        row(label, dtmfTrials({-10, 0, ms, ms, 99}, unsigned(400 + ms)));
    }

    std::printf("\nCaller ID: %d bursts per row (every 3rd SDMF, the others MDMF with a name)\n", kTrials);
    std::printf(" level (clean)\n");
    for (int level = -10; level >= -45; level -= 5) {
        std::snprintf(label, sizeof label, "%d dBm0", level);
        // The seeds for these levels run from 510 to 545, apart from the DTMF seeds.
        row(label, cidTrials({double(level), 99}, unsigned(500 - level)));
    }
    std::printf(" signal-to-noise ratio (at -13 dBm0)\n");
    for (int snr : {30, 20, 15, 10, 5, 0}) {
        std::snprintf(label, sizeof label, "%d dB", snr);
        row(label, cidTrials({-13, double(snr)}, unsigned(600 + snr)));
    }
    return 0;
}
