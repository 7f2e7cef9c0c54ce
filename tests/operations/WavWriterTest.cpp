/*
 * Checks WAV output: writeRecordingAsWav converts a recording file, and CopyROStreamCallback
 * streams blocks and silence into a file. Each must produce a 44-byte header with the RIFF and
 * data sizes filled in and two bytes per µ-law input byte. Samples are compared with sox's
 * decoding and the reference expansion, and the sink must show no file before finish().
 */
#include "CopyROStreamCallback.h"
#include "WavWriter.h"

#include "TempDir.h"
#include "WavReadBack.h"

#include <gtest/gtest.h>

using testsupport::audioPattern;
using testsupport::le32At;
using testsupport::readFileBytes;
using testsupport::TempDir;
using testsupport::XavFixture;
namespace fs = std::filesystem;

TEST(WavWriter, RecordingDecodesToItsSamples)
{
    TempDir dir;
    // Every code, and more than one read block's worth.
    const auto audio = audioPattern((1 << 20) + 777);
    XavFixture().sampleRate(11025).audio(audio).writeTo(dir / "r.au");

    wav::writeRecordingAsWav((dir / "r.au").string(), dir / "r.wav");

    const auto file = readFileBytes(dir / "r.wav");
    // 44 header bytes plus one 16-bit sample per µ-law byte.
    ASSERT_EQ(file.size(), 44 + 2 * audio.size());
    // The RIFF size at offset 4 is the file size less 8; the data size sits at offset 40.
    EXPECT_EQ(le32At(file, 4), file.size() - 8);
    EXPECT_EQ(le32At(file, 40), 2 * audio.size());
    const wavReadBack back = readWithSox(dir / "r.wav");
    EXPECT_EQ(back.exitCode, 0);
    EXPECT_EQ(back.rate, "11025");
    EXPECT_EQ(back.channels, "1");
    EXPECT_EQ(back.bits, "16");
    EXPECT_TRUE(back.samples == referenceSamples(audio)) << "the samples differ";
    // No "~xav" working file is left beside the output.
    EXPECT_FALSE(fs::exists(dir / "r.wav~xav"));
}

TEST(WavWriter, CutShortRecordingGetsTheLengthItHas)
{
    TempDir dir;
    const auto audio = audioPattern(3000);
    // The header claims 5000 bytes but only 3000 are written, so the WAV holds 3000 samples, i.e.
    // 6000 bytes.
    XavFixture().audio(audio).sizeWord(5000).writeTo(dir / "r.au");
    wav::writeRecordingAsWav((dir / "r.au").string(), dir / "r.wav");
    const auto file = readFileBytes(dir / "r.wav");
    ASSERT_EQ(file.size(), 44 + 6000u);
    EXPECT_EQ(le32At(file, 40), 6000u);
    EXPECT_EQ(readWithSox(dir / "r.wav").samples, referenceSamples(audio));
}

TEST(WavWriter, StreamSinkFillsInTheLengthsWhenFinished)
{
    TempDir dir;
    const fs::path wav = dir / "t.wav";
    const auto first = audioPattern(500, 1);
    const auto second = audioPattern(70000, 2);
    {
        CopyROStreamCallback sink(wav);
        sink.block(first);
        sink.silence(0.25);
        sink.block(second);
        // Until finish() the destination does not exist under its name.
        EXPECT_FALSE(fs::exists(wav)) << "a half-written file is visible";
        sink.finish();
    }
    auto all = first;
    // 0.25 s of silence at 8000 Hz is 2000 bytes of 0xFF in the expected µ-law stream.
    all.insert(all.end(), 2000, 0xFF);
    all.insert(all.end(), second.begin(), second.end());
    const auto file = readFileBytes(wav);
    ASSERT_EQ(file.size(), 44 + 2 * all.size());
    EXPECT_EQ(le32At(file, 4), file.size() - 8);
    // The stream sink writes 8000 Hz into the header's rate field at offset 24.
    EXPECT_EQ(le32At(file, 24), 8000u);
    EXPECT_EQ(le32At(file, 40), 2 * all.size());
    const wavReadBack back = readWithSox(wav);
    EXPECT_EQ(back.rate, "8000");
    EXPECT_TRUE(back.samples == referenceSamples(all)) << "the samples differ";
}

TEST(WavWriter, UnfinishedStreamSinkLeavesNothing)
{
    TempDir dir;
    {
        CopyROStreamCallback sink(dir / "t.wav");
        sink.block(audioPattern(100));
    }
    // A sink destroyed without finish() leaves the directory empty, with no partial file.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}
