/*
 * Writes a small demo folder in-process with generateDemoFolder, then checks each recording
 * against the plan from planDemo with the same options. Each file is reopened with xavRecording so
 * its header fields, in-progress size word and integrity can be compared with the plan. Its stored
 * µ-law audio is decoded with spandsp's caller-ID and DTMF receivers. The test relies on planDemo
 * returning the same recordings that generation wrote.
 */
#include "DemoFolder.h"
#include "TempDir.h"
#include "xavRecording.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

extern "C" {
#include <spandsp.h>
}

namespace {

namespace fs = std::filesystem;

// Sizes the buffer from the header's dataSize, then shrinks it to the byte count that read
// returned. Each µ-law code is expanded to a linear sample.
std::vector<std::int16_t> storedAudio(xavRecording &recording)
{
    std::vector<std::uint8_t> codes(static_cast<std::size_t>(recording.audio.dataSize.get()));
    codes.resize(static_cast<std::size_t>(
        recording.audio.read(0, codes.data(), static_cast<std::int64_t>(codes.size()))));
    std::vector<std::int16_t> samples;
    for (auto c : codes)
        samples.push_back(ulaw_to_linear(c));
    return samples;
}

// Receives a decoded caller-ID message. It walks the message's fields and keeps the body of the
// last type 0x02 field, which is the field compared with the planned number.
void onMessage(void *user, const std::uint8_t *msg, int len)
{
    auto *state = static_cast<std::pair<adsi_rx_state_t *, std::string> *>(user);
    std::uint8_t type = 0;
    const std::uint8_t *body = nullptr;
    int length = 0;
    for (int pos = 0; (pos = adsi_next_field(state->first, msg, len, pos, &type, &body, &length)) > 0;) {
        if (body && type == 0x02)
            state->second.assign(reinterpret_cast<const char *>(body), length);
    }
}

std::string callerNumber(const std::vector<std::int16_t> &audio)
{
    // The string starts as "(no message)" and stays so if the receiver decodes nothing, which
    // makes the comparison fail with a readable value.
    std::pair<adsi_rx_state_t *, std::string> state{nullptr, "(no message)"};
    state.first = adsi_rx_init(nullptr, ADSI_STANDARD_CLASS, onMessage, &state);
    adsi_rx(state.first, audio.data(), static_cast<int>(audio.size()));
    adsi_rx_free(state.first);
    return state.second;
}

std::string dialledDigits(const std::vector<std::int16_t> &audio)
{
    // Collects at most 63 digits, leaving room for the terminator in the zeroed buffer, and
    // returns exactly the n digits reported.
    dtmf_rx_state_t *rx = dtmf_rx_init(nullptr, nullptr, nullptr);
    dtmf_rx(rx, audio.data(), static_cast<int>(audio.size()));
    char digits[64] = {};
    const auto n = dtmf_rx_get(rx, digits, sizeof digits - 1);
    dtmf_rx_free(rx);
    return std::string(digits, n);
}

// Reads bytes 8 to 11 as a big-endian 32-bit word. A short file leaves the missing bytes zero.
std::uint32_t sizeWord(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    unsigned char word[12] = {};
    in.read(reinterpret_cast<char *>(word), sizeof word);
    return (std::uint32_t{word[8]} << 24) | (word[9] << 16) | (word[10] << 8) | word[11];
}

} // namespace

TEST(DemoFolder, WritesCompleteRecordingsWhoseAudioCarriesTheirCallerIdAndDigits)
{
    testsupport::TempDir dir;
    demo::DemoOptions options;
    options.calls = 16;
    options.lines = 2;
    options.days = 2;
    options.seed = 9;
    options.speechSeconds = 1.0;
    const fs::path root = dir / "LOGGER AUDIO";
    const auto summary = demo::generateDemoFolder(root, options);
    EXPECT_EQ(summary.recordings, 16);
    EXPECT_EQ(summary.inProgress, 1);

    int decoded = 0;
    for (const auto &r : demo::planDemo(options)) {
        const fs::path file = root / r.relativePath();
        ASSERT_TRUE(fs::exists(file)) << file;
        EXPECT_TRUE(fs::exists(file.parent_path() / demo::kDemoCatalogName));
        // The size word must be 0xFFFFFFFF exactly when the plan marks the call as in progress.
        EXPECT_EQ(sizeWord(file) == 0xFFFFFFFFu, r.inProgress) << file;

        xavRecording recording(file.string());
        EXPECT_FALSE(recording.internals.broken.get()) << file;
        EXPECT_EQ(recording.source.channel.get(), r.lineName);
        EXPECT_EQ(recording.source.physicalChannel.get(), r.physicalChannel);
        EXPECT_EQ(recording.source.hostname.get(), demo::kDemoHost);
        EXPECT_EQ(recording.source.loggerModel.get(), demo::kDemoModel);
        EXPECT_EQ(recording.internals.recordingSerial.get(), r.serial);
        EXPECT_EQ(recording.decoding.direction.get(), r.direction);
        EXPECT_EQ(recording.decoding.number.get(), r.number);
        EXPECT_EQ(recording.user.notes.get(), r.notes);
        EXPECT_EQ(recording.source.startTime.get().hour(), r.start.time().hour());
        if (!r.inProgress) {
            EXPECT_EQ(recording.integrity.unchanged.get(), std::optional<bool>(true)) << file;
        }

        const auto audio = storedAudio(recording);
        // Calls with a shown caller number are checked through caller-ID; other calls with dialled
        // digits are checked through DTMF.
        if (r.callerId && r.callerId->numberAbsence == 0) {
            EXPECT_EQ(callerNumber(audio), r.number) << file;
            ++decoded;
        } else if (!r.dialledDigits.empty()) {
            EXPECT_EQ(dialledDigits(audio), r.dialledDigits) << file;
            ++decoded;
        }
    }
    // At least half of the 16 calls must have had their audio decoded, so the audio checks cannot
    // pass on almost no calls.
    EXPECT_GE(decoded, 8);
}
