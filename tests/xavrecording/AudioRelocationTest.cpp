#include "audioRelocation.h"

#include "auFormat.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct interimCase {
    const char *name;
    std::uint32_t finalWord;
    std::uint32_t expectedInterim;
};

// 1000 audio bytes at offset 100 move to offset 300. Until the move ends the
// header must declare every byte up to the end of the moved data, and a live
// recording (size unknown) must stay live, so that a move stopped half way
// loses no audio and hides none of what the logger appends afterwards.
class InterimSizeWord : public ::testing::TestWithParam<interimCase> { };

TEST_P(InterimSizeWord, IsStoredBeforeAnyAudioMovesAndDeclaresAllOfIt)
{
    std::string image(1100, '\0');
    for (std::size_t i = 100; i < 1100; ++i)
        image[i] = char(i * 7);
    const std::string before = image;
    std::stringstream io(image, std::ios::in | std::ios::out | std::ios::binary);
    std::vector<std::pair<std::size_t, std::uint32_t>> words;
    std::string fileAtFirstWord;
    audioRelocation relocation(io, [&](std::size_t offset, std::uint32_t value) {
        if (words.empty()) {
            io.flush();
            fileAtFirstWord = io.str();
        }
        words.emplace_back(offset, value);
    });
    relocation.move(100, 300, 1000, GetParam().finalWord);

    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0], std::make_pair(au::dataSizeAndStatus::offset, GetParam().expectedInterim));
    EXPECT_EQ(fileAtFirstWord, before) << "audio moved before the interim size word was stored";
    EXPECT_EQ(words[1], std::make_pair(au::dataOffset::offset, std::uint32_t(300)));
    EXPECT_EQ(words[2], std::make_pair(au::dataSizeAndStatus::offset, GetParam().finalWord));
    EXPECT_EQ(io.str().substr(300, 1000), before.substr(100, 1000));
}

INSTANTIATE_TEST_SUITE_P(AudioRelocation, InterimSizeWord,
    ::testing::Values(interimCase { "KnownSize", 1000, 1200 },
        interimCase { "LiveRecording", au::kSizeUnknownWord, au::kSizeUnknownWord }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
