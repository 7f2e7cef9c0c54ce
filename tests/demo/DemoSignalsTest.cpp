/*
 * Tests the demo's signal builders and its call plan by decoding the produced audio with spandsp
 * reference receivers. Audio first goes through a µ-law round trip, as it would when stored. The
 * caller-ID tests check the exact MDMF bytes and that a burst surrounded by speech-like sound and
 * noise decodes as one message. The DTMF test checks digit timing and that speech-like audio gives
 * no false digits or messages. The plan tests check file naming, dates, uniqueness, that the same
 * options reproduce the plan, and that each call's audio carries its caller ID or digits.
 */
#include "DemoPlan.h"
#include "DemoSignals.h"

#include <gtest/gtest.h>

#include <numeric>
#include <regex>
#include <set>
#include <string>

extern "C" {
#include <spandsp.h>
}

namespace {

/// What the logger's audio turns into once stored: every sample through µ-law.
std::vector<std::int16_t> throughUlaw(const demo::Samples &samples)
{
    // Each sample is encoded to µ-law and decoded again, so the receivers hear the loss of stored
    // audio.
    std::vector<std::int16_t> out;
    out.reserve(samples.size());
    for (auto s : samples)
        out.push_back(ulaw_to_linear(linear_to_ulaw(s)));
    return out;
}

// messages counts decoded caller-ID messages; fields maps each field type to its body, and a later
// field of the same type overwrites an earlier one.
struct ReceivedCallerId {
    int messages = 0;
    std::map<int, std::string> fields;
};

// The user pointer is the pair set up in decodeWithSpandsp, so the callback can reach both the
// receiver state and the result.
void onAdsiMessage(void *user, const std::uint8_t *msg, int len)
{
    auto *received = static_cast<std::pair<adsi_rx_state_t *, ReceivedCallerId> *>(user);
    ++received->second.messages;
    std::uint8_t type = 0;
    const std::uint8_t *body = nullptr;
    int fieldLength = 0;
    int pos = 0;
    while ((pos = adsi_next_field(received->first, msg, len, pos, &type, &body, &fieldLength)) > 0) {
        if (body)
            received->second.fields[type] = std::string(reinterpret_cast<const char *>(body), fieldLength);
    }
}

// The receiver is freed before returning; only the collected fields and count leave the function.
ReceivedCallerId decodeWithSpandsp(const std::vector<std::int16_t> &audio)
{
    std::pair<adsi_rx_state_t *, ReceivedCallerId> state{nullptr, {}};
    state.first = adsi_rx_init(nullptr, ADSI_STANDARD_CLASS, onAdsiMessage, &state);
    adsi_rx(state.first, audio.data(), static_cast<int>(audio.size()));
    adsi_rx_free(state.first);
    return state.second;
}

std::string dtmfWithSpandsp(const std::vector<std::int16_t> &audio)
{
    dtmf_rx_state_t *rx = dtmf_rx_init(nullptr, nullptr, nullptr);
    dtmf_rx(rx, audio.data(), static_cast<int>(audio.size()));
    char digits[128] = {};
    const auto n = dtmf_rx_get(rx, digits, sizeof digits - 1);
    dtmf_rx_free(rx);
    return std::string(digits, n);
}

} // namespace

TEST(DemoCallerId, MdmfMessageCarriesParametersAndZeroSumChecksum)
{
    // The four numbers are written as two-digit pairs in order, e.g. 3, 5, 12, 34 becomes the date
    // field "03051234".
    demo::CallerIdMessage message{3, 5, 12, 34, "2125551234", "SMITH JOHN", 0, 0};
    const auto bytes = demo::mdmfMessage(message);
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes[0], 0x80);
    // The second byte counts everything but the type, the length byte and the checksum. Here that
    // is 2+8, 2+10 and 2+10 field bytes, or 34, out of 37.
    EXPECT_EQ(bytes[1], bytes.size() - 3);
    // All bytes including the checksum add up to a multiple of 256.
    EXPECT_EQ(std::accumulate(bytes.begin(), bytes.end(), 0u) % 256, 0u);
    const std::string body(bytes.begin() + 2, bytes.end() - 1);
    EXPECT_EQ(body, std::string("\x01\x08" "03051234" "\x02\x0a" "2125551234" "\x07\x0a" "SMITH JOHN"));

    message.numberAbsence = 'P';
    message.nameAbsence = 'P';
    const auto hidden = demo::mdmfMessage(message);
    // With both absence markers set, the number and name fields are left out. After the 12 bytes
    // of type, length and date field, only the two 'P' fields remain.
    EXPECT_EQ(std::string(hidden.begin() + 12, hidden.end() - 1), std::string("\x04\x01P\x08\x01P"));
}

TEST(DemoCallerId, BurstDecodesWithReferenceReceiverAfterUlaw)
{
    struct Case {
        demo::CallerIdMessage message;
        std::map<int, std::string> expected;
    };
    // The second case has an empty number and name with both absence markers, and expects only the
    // absence fields after the date.
    const Case cases[] = {
        {{12, 31, 23, 59, "2125551234", "SMITH JOHN", 0, 0},
         {{0x01, "12312359"}, {0x02, "2125551234"}, {0x07, "SMITH JOHN"}}},
        {{1, 2, 8, 5, "", "", 'P', 'P'}, {{0x01, "01020805"}, {0x04, "P"}, {0x08, "P"}}},
        {{7, 4, 0, 0, "9895550000", "", 0, 0}, {{0x01, "07040000"}, {0x02, "9895550000"}}},
    };
    for (const auto &c : cases) {
        demo::Samples audio;
        demo::appendSilence(audio, 0.25);
        demo::appendCallerIdBurst(audio, demo::mdmfMessage(c.message));
        // A fixed seed makes the speech-like sound and the noise the same on every run.
        std::mt19937 rng(5);
        demo::appendSpeechLike(audio, 2.0, rng);
        demo::addLineNoise(audio, rng);
        const auto received = decodeWithSpandsp(throughUlaw(audio));
        // Exactly one message: the burst must decode, and the speech after it must not be taken
        // for another message.
        EXPECT_EQ(received.messages, 1);
        EXPECT_EQ(received.fields, c.expected);
    }
}

TEST(DemoDtmf, DigitsDecodeWithReferenceReceiverAndSpeechHasNone)
{
    demo::Samples audio;
    demo::appendSilence(audio, 0.2);
    demo::appendDtmf(audio, "0123456789*#ABCD");
    // At 8000 samples per second, 0.2 s of silence is 1600 samples, and each digit takes 1120
    // samples, which is 70 ms of tone plus 70 ms of gap.
    EXPECT_EQ(audio.size(), 1600u + 16u * 1120u) << "70 ms tone and 70 ms gap per digit";
    EXPECT_EQ(dtmfWithSpandsp(throughUlaw(audio)), "0123456789*#ABCD");

    // Five seeds of 8 s speech-like audio must give neither DTMF digits nor caller-ID messages.
    for (unsigned seed = 1; seed <= 5; ++seed) {
        std::mt19937 rng(seed);
        demo::Samples speech;
        demo::appendSpeechLike(speech, 8.0, rng);
        EXPECT_EQ(dtmfWithSpandsp(throughUlaw(speech)), "") << "seed " << seed;
        EXPECT_EQ(decodeWithSpandsp(throughUlaw(speech)).messages, 0) << "seed " << seed;
    }
}

TEST(DemoPlan, CallsAreNamedLikeTheLoggerNamesThemAndAgreeWithTheirAudio)
{
    demo::DemoOptions options;
    options.lines = 3;
    options.days = 4;
    options.calls = 120;
    options.seed = 42;
    // With four days ending on 10 March, every call must fall between 7 and 10 March.
    options.lastDay = QDate(2024, 3, 10);
    const auto plan = demo::planDemo(options);
    ASSERT_EQ(plan.size(), 120u);

    // Six digits of start time, then one of d, u or s, one lower-case letter and ".au".
    const std::regex name("([0-9]{6})([dus])([a-z])\\.au");
    std::set<std::string> paths;
    int inProgress = 0;
    for (const auto &r : plan) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(r.fileName, m, name)) << r.fileName;
        EXPECT_EQ(m[1].str(), r.start.time().toString("HHmmss").toStdString());
        EXPECT_EQ(r.dateFolder, r.start.date().toString("yyyyMMdd").toStdString());
        EXPECT_GE(r.start.date(), QDate(2024, 3, 7));
        EXPECT_LE(r.start.date(), QDate(2024, 3, 10));
        EXPECT_EQ(r.lineName, "Line " + std::to_string(r.physicalChannel));
        EXPECT_TRUE(paths.insert(r.relativePath()).second) << r.relativePath();
        // Incoming calls carry caller ID and outgoing calls carry dialled digits, never the other
        // way round.
        EXPECT_EQ(r.callerId.has_value(), r.direction == incoming);
        EXPECT_EQ(!r.dialledDigits.empty(), r.direction == outgoing);
        if (r.callerId && r.callerId->numberAbsence == 0) {
            EXPECT_EQ(r.number, r.callerId->number);
        }
        inProgress += r.inProgress;
    }
    // The plan must mark exactly two calls as in progress.
    EXPECT_EQ(inProgress, 2);

    // Planning again with the same options must give the same files in the same order.
    auto again = demo::planDemo(options);
    ASSERT_EQ(again.size(), plan.size());
    for (std::size_t i = 0; i < plan.size(); ++i)
        EXPECT_EQ(again[i].relativePath(), plan[i].relativePath());
}

TEST(DemoPlan, RecordingAudioCarriesItsCallerIdOrDialledDigits)
{
    demo::DemoOptions options;
    options.calls = 40;
    options.seed = 3;
    int incomingSeen = 0;
    int outgoingSeen = 0;
    for (const auto &r : demo::planDemo(options)) {
        // Stops once three incoming and three outgoing calls have been checked; the counts below
        // fail if the plan ran out first.
        if (incomingSeen >= 3 && outgoingSeen >= 3)
            break;
        const auto audio = throughUlaw(demo::demoAudio(r));
        if (r.callerId && incomingSeen < 3) {
            ++incomingSeen;
            const auto received = decodeWithSpandsp(audio);
            EXPECT_EQ(received.messages, 1) << r.relativePath();
            if (r.callerId->numberAbsence == 0) {
                EXPECT_EQ(received.fields.at(0x02), r.number);
            }
        } else if (!r.dialledDigits.empty() && outgoingSeen < 3) {
            ++outgoingSeen;
            EXPECT_EQ(dtmfWithSpandsp(audio), r.dialledDigits) << r.relativePath();
        }
    }
    EXPECT_EQ(incomingSeen, 3);
    EXPECT_EQ(outgoingSeen, 3);
}
