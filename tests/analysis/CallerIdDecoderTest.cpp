/*
 * Tests decodeCallerId on bursts from two sources. refsignals::classCallerId builds a message from
 * a type and fields, while demo::appendCallerIdBurst modulates any byte string, which lets tests
 * send broken messages. Each burst passes through throughUlaw before decoding. The tests compare
 * the number and name texts for well-formed, malformed, corrupt-then-good, displaced, quieter,
 * noisy, truncated and non-signal input.
 */
#include "CallerIdDecoder.h"
#include "DemoSignals.h"
#include "ReferenceSignals.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <string>
#include <vector>

using refsignals::Samples;
using Fields = std::vector<std::pair<std::uint8_t, std::string>>;

namespace {

CallerIdTexts decode(const Samples &samples)
{
    const auto x = refsignals::throughUlaw(samples);
    return decodeCallerId(x.data(), static_cast<std::int64_t>(x.size()));
}

// By default 0.1 s of silence before the burst and 0.5 s after it, at 8000 samples a second.
Samples withSilence(const Samples &burst, int before = 800, int after = 4000)
{
    Samples s;
    refsignals::appendSilence(s, before);
    s.insert(s.end(), burst.begin(), burst.end());
    refsignals::appendSilence(s, after);
    return s;
}

// A message with any bytes: the demo logger's modulator sends exactly what it is given.
Samples rawBurst(std::vector<std::uint8_t> message, bool fixChecksum = true)
{
    if (fixChecksum) {
        const unsigned sum = std::accumulate(message.begin(), message.end(), 0u);
        // The appended byte makes the sum of all bytes 0 modulo 256. A sum of 300 leaves 44, so
        // 212 is appended; a sum already at 0 modulo 256 gives 256, which the cast turns into 0.
        message.push_back(static_cast<std::uint8_t>(256 - sum % 256));
    }
    demo::Samples burst;
    demo::appendCallerIdBurst(burst, message);
    return withSilence(burst);
}

std::vector<std::uint8_t> bytes(std::uint8_t type, const std::string &body)
{
    // The message is the type byte, one length byte and the body; the length is body.size() cut to
    // a byte.
    std::vector<std::uint8_t> out{type, static_cast<std::uint8_t>(body.size())};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

} // namespace

TEST(CallerIdDecoder, SdmfAndMdmfMessagesFromTheReferenceTransmitter)
{
    struct Case {
        const char *what;
        std::uint8_t type;
        Fields fields;
        std::string number;
        std::string name;
    };
    // Messages without a name field give "<UNDEFINED>" for the name, as does an unknown absence
    // letter for the number.
    const Case cases[] = {
        {"SDMF number", 0x04, {{0, "03051234"}, {0, "2125551234"}}, "2125551234", "<UNDEFINED>"},
        {"SDMF private", 0x04, {{0, "03051234"}, {0, "P"}}, "<PRIVATE>", "<UNDEFINED>"},
        {"SDMF out of area", 0x04, {{0, "12312359"}, {0, "O"}}, "<OUT OF AREA>", "<UNDEFINED>"},
        {"MDMF number and name", 0x80, {{1, "03051234"}, {2, "2125551234"}, {7, "SMITH JOHN"}}, "2125551234",
         "SMITH JOHN"},
        {"MDMF private name", 0x80, {{1, "03051234"}, {2, "9895550000"}, {8, "P"}}, "9895550000", "<PRIVATE>"},
        {"MDMF both absent", 0x80, {{1, "01020805"}, {4, "O"}, {8, "O"}}, "<OUT OF AREA>", "<OUT OF AREA>"},
        {"MDMF blocked, no date", 0x80, {{4, "B"}, {7, "ACME SUPPLY"}}, "<BLOCKED>", "ACME SUPPLY"},
        {"MDMF dialable number", 0x80, {{1, "07040000"}, {3, "5551234"}}, "5551234", "<UNDEFINED>"},
        {"MDMF unknown absence letter", 0x80, {{1, "07040000"}, {4, "X"}}, "<UNDEFINED>", "<UNDEFINED>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto found = decode(withSilence(refsignals::classCallerId(c.type, c.fields)));
        EXPECT_EQ(found.number, c.number);
        EXPECT_EQ(found.name, c.name);
    }
}

TEST(CallerIdDecoder, MalformedMessagesGiveNothing)
{
    struct Case {
        const char *what;
        Samples burst;
    };
    // A well-formed body followed by a checksum byte of 0x11 instead of the computed one; the same
    // body is reused with a computed checksum below.
    auto wrongChecksum = bytes(0x80, std::string("\x01\x08" "03051234" "\x02\x0a" "2125551234"));
    wrongChecksum.push_back(0x11);
    const Case cases[] = {
        {"wrong checksum", rawBurst(wrongChecksum, false)},
        {"unknown message type", rawBurst(bytes(0x06, "03051234P"))},
        {"SDMF body of 8 bytes", rawBurst(bytes(0x04, "03051234"))},
        {"SDMF date not digits", rawBurst(bytes(0x04, "03O51234" "2125551234"))},
        {"SDMF number with a control byte", rawBurst(bytes(0x04, "03051234" "21255\x07" "1234"))},
        {"MDMF parameter beyond the body", rawBurst(bytes(0x80, std::string("\x02\x0a" "212555")))},
        {"MDMF unknown parameter", rawBurst(bytes(0x80, std::string("\x02\x04" "5551" "\x0b\x01" "1")))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto found = decode(c.burst);
        EXPECT_EQ(found.number, "");
        EXPECT_EQ(found.name, "");
    }
    // The modulator itself is sound: the same body with its checksum decodes.
    wrongChecksum.pop_back();
    EXPECT_EQ(decode(rawBurst(wrongChecksum)).number, "2125551234");
}

TEST(CallerIdDecoder, CorruptMessageIsSkippedForTheNextBurst)
{
    // The corrupt burst comes first; the decoder must pass over it and report the good burst that
    // follows.
    auto corrupt = bytes(0x80, std::string("\x02\x0a" "2125559999"));
    corrupt.push_back(0x42);
    Samples s = rawBurst(corrupt, false);
    const auto good = rawBurst(bytes(0x80, std::string("\x02\x0a" "2125551234" "\x07\x04" "KING")));
    s.insert(s.end(), good.begin(), good.end());
    const auto found = decode(s);
    EXPECT_EQ(found.number, "2125551234");
    EXPECT_EQ(found.name, "KING");
}

TEST(CallerIdDecoder, BurstPositionLevelAndNoise)
{
    const Fields fields{{1, "11301745"}, {2, "6175550199"}, {7, "NORTH BANK"}};
    const Samples burst = refsignals::classCallerId(0x80, fields);
    struct Case {
        const char *what;
        int silenceBefore;
        double gainDb;
        float noiseDbm0; // 0: none
    };
    // 16000 and 72000 samples are 2 s and 9 s of silence before the burst.
    const Case cases[] = {
        {"at once", 0, 0, 0},
        {"after 2 s of silence", 16000, 0, 0},
        {"after 9 s of silence", 72000, 0, 0},
        {"20 dB quieter", 800, -20, 0},
        {"in noise 20 dB below", 800, 0, -33},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Samples s = withSilence(burst, c.silenceBefore);
        refsignals::scale(s, c.gainDb);
        if (c.noiseDbm0 != 0)
            refsignals::addNoise(s, c.noiseDbm0, 3);
        const auto found = decode(s);
        EXPECT_EQ(found.number, "6175550199");
        EXPECT_EQ(found.name, "NORTH BANK");
    }
}

TEST(CallerIdDecoder, CutBurstSilenceAndSpeechGiveNothing)
{
    const Samples burst = refsignals::classCallerId(0x80, {{1, "11301745"}, {2, "6175550199"}});
    const Samples s = withSilence(burst, 800, 400);
    const auto x = refsignals::throughUlaw(s);
    // Only 400 samples of silence follow the burst, so cutting 600 removes its last 200 samples.
    EXPECT_EQ(decodeCallerId(x.data(), static_cast<std::int64_t>(x.size()) - 600).number, "")
        << "the last characters lie beyond the examined samples";
    EXPECT_EQ(decodeCallerId(x.data(), static_cast<std::int64_t>(x.size())).number, "6175550199");
    // Zero length decodes nothing, with or without a data pointer.
    EXPECT_EQ(decodeCallerId(x.data(), 0).number, "");
    EXPECT_EQ(decodeCallerId(nullptr, 0).number, "");

    // Ten seconds of zeros give no number.
    EXPECT_EQ(decode(Samples(80000, 0)).number, "");
    for (unsigned seed = 1; seed <= 3; ++seed) {
        std::mt19937 rng(seed);
        demo::Samples speech;
        // Ten seconds of speech-like signal from each of three seeds must decode to neither number
        // nor name.
        demo::appendSpeechLike(speech, 10.0, rng);
        const auto found = decode(speech);
        EXPECT_EQ(found.number, "") << seed;
        EXPECT_EQ(found.name, "") << seed;
    }
}
