/*
 * Tests which audio formats runWith accepts for an announcement or stock clip and how it converts
 * them. Single-channel 8000 Hz µ-law, or 16-bit linear PCM in Sun .au or WAV, is joined as µ-law.
 * Other formats stop the run with a message naming the file and describing its format. Helpers
 * build WAV files byte by byte and 16-bit samples in either byte order. runWith does a one-call
 * stream run and drops the call's two bytes, leaving only what precedes the call.
 */
#include "aggregation.h"
#include "file_error.h"
#include "stockClips.h"

#include "AudioReference.h"
#include "TempDir.h"
#include "XavFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using testsupport::fakeClipAudio;
using testsupport::TempDir;
using testsupport::XavFixture;
namespace fs = std::filesystem;
using bytes = std::vector<std::uint8_t>;

namespace {

/// Samples that a µ-law byte can tell apart, short of the clipping level.
const std::vector<std::int16_t> kSamples = { 0, 1, -1, 100, -100, 1000, -2000, 8000, -16000, 30000, -30000 };

// Runs each sample through the reference compressor, giving what a correct conversion must yield.
bytes expectedUlaw()
{
    bytes out;
    for (const std::int16_t s : kSamples)
        out.push_back(testsupport::referenceUlawCompress(s));
    return out;
}

// Linear .au samples are big-endian: the high byte comes first.
bytes samplesBigEndian()
{
    bytes out;
    for (const std::int16_t s : kSamples) {
        out.push_back(std::uint8_t(std::uint16_t(s) >> 8));
        out.push_back(std::uint8_t(s));
    }
    return out;
}

// Writes the low `size` bytes of value, least significant first, as RIFF stores numbers.
void putLE(bytes &to, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        to.push_back(std::uint8_t(value >> (8 * i)));
}

void putText(bytes &to, const char *fourCC)
{
    to.insert(to.end(), fourCC, fourCC + 4);
}

struct wavFormat {
    std::uint16_t format = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 8000;
    std::uint16_t bits = 16;
    /// The data chunk's length word; without it, the data's length.
    std::optional<std::uint32_t> dataWord;
};

/// A WAV file with an odd-sized chunk before the data (padded, as RIFF has it).
bytes wavFile(const wavFormat &f, const bytes &data)
{
    bytes out;
    putText(out, "RIFF");
    // A placeholder for the RIFF length, patched below to the file size minus the 8 bytes of
    // "RIFF" and this word.
    putLE(out, 0, 4);
    putText(out, "WAVE");
    putText(out, "fmt ");
    putLE(out, 16, 4);
    putLE(out, f.format, 2);
    putLE(out, f.channels, 2);
    putLE(out, f.rate, 4);
    // The byte rate is rate*channels*bits/8, e.g. 8000*1*16/8 = 16000, and the block align below
    // is 2.
    putLE(out, f.rate * f.channels * f.bits / 8, 4);
    putLE(out, f.channels * f.bits / 8, 2);
    putLE(out, f.bits, 2);
    putText(out, "LIST");
    // This chunk's odd length of 3 is followed by a pad byte 0, so a reader must round chunk sizes
    // up to even to reach "data".
    putLE(out, 3, 4);
    out.insert(out.end(), { 'a', 'b', 'c', 0 });
    putText(out, "data");
    // A dataWord of 0xFFFFFFFF, as in the streamed case, does not match the real data length.
    putLE(out, f.dataWord.value_or(std::uint32_t(data.size())), 4);
    out.insert(out.end(), data.begin(), data.end());
    const std::uint32_t riff = std::uint32_t(out.size() - 8);
    for (int i = 0; i < 4; ++i)
        out[4 + std::size_t(i)] = std::uint8_t(riff >> (8 * i));
    return out;
}

bytes samplesLittleEndian()
{
    bytes out;
    for (const std::int16_t s : kSamples)
        putLE(out, std::uint16_t(s), 2);
    return out;
}

void writeBytes(const fs::path &path, const bytes &content)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(content.data()), std::streamsize(content.size()));
}

// Keeps only the audio blocks; silence and finish are ignored.
struct sink final : auAggregator::streamCallback {
    bytes audio;
    void block(std::span<const std::uint8_t> b) override { audio.insert(audio.end(), b.begin(), b.end()); }
    void silence(double) override { }
    void finish() override { }
};

class AnnouncementAudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::writeFakeStockClips(m_dir / "clips", stockClips::all());
        XavFixture().audio(bytes { 0x55, 0x66 }).writeTo(m_dir / "call.au");
    }

    /// The stream of a one-call run with `announcement` as the organization file.
    bytes runWith(const fs::path &announcement, int timestampCalls = 0)
    {
        auto out = std::make_shared<sink>();
        aggregationParameters p;
        p.writeRecordingFile = false;
        p.streamSink = out;
        p.stockAudioFolder = (m_dir / "clips").string();
        p.organizationFile = announcement.string();
        p.timestampCalls = timestampCalls;
        p.entries.push_back({ (m_dir / "call.au").string(), CVEKDateTime(2021, 3, 5, 14, 7, 9), "", 0.0 });
        runAggregation(p);
        // call.au's two bytes 0x55 0x66 come last, so cutting them leaves the announcement or
        // timestamp audio.
        return bytes(out->audio.begin(), out->audio.end() - 2); // without the call
    }

    TempDir m_dir;
};

struct acceptedCase {
    const char *name;
    bytes file;
    bool convertedSamples; ///< the audio is kSamples, else the µ-law bytes 1 2 3
};

// Cases with convertedSamples carry kSamples as 16-bit linear and must turn into expectedUlaw();
// the other cases carry the µ-law bytes 1 2 3, which must pass unchanged.
const acceptedCase kAccepted[] = {
    { "UlawAu", XavFixture().plain().audio(bytes { 1, 2, 3 }).bytes(), false },
    { "LoggerUlawAu", XavFixture().audio(bytes { 1, 2, 3 }).bytes(), false },
    { "Linear16Au", XavFixture().plain().sampleEncoding(3).audio(samplesBigEndian()).bytes(), true },
    { "Pcm16Wav", wavFile({}, samplesLittleEndian()), true },
    { "StreamedPcm16Wav", wavFile({ .dataWord = 0xFFFFFFFF }, samplesLittleEndian()), true },
    { "UlawWav", wavFile({ .format = 7, .bits = 8, .dataWord = {} }, bytes { 1, 2, 3 }), false },
};

// gtest prints a parameter through PrintTo, so failures show the case name instead of a byte dump.
void PrintTo(const acceptedCase &c, std::ostream *out)
{
    *out << c.name;
}

class AcceptedAnnouncements : public AnnouncementAudioTest,
                              public ::testing::WithParamInterface<acceptedCase> { };

struct refusedCase {
    const char *name;
    bytes file;
    const char *says;
};

// Each `says` is a fragment that must appear in the error text, describing the refused file's
// format.
const refusedCase kRefused[] = {
    { "Linear16At44k",
        XavFixture().plain().sampleEncoding(3).sampleRate(44100).audio(samplesBigEndian()).bytes(),
        "Sun .au, 16-bit linear PCM, 44100 Hz, 1 channel" },
    { "UlawStereo", XavFixture().plain().numChannels(2).audio(bytes(8, 1)).bytes(),
        "Sun .au, 8-bit µ-law, 8000 Hz, 2 channels" },
    { "FloatAu", XavFixture().plain().sampleEncoding(6).audio(bytes(8, 0)).bytes(),
        "Sun .au, 32-bit float, 8000 Hz" },
    { "Pcm8Wav", wavFile({ .bits = 8, .dataWord = {} }, bytes(8, 0x80)),
        "WAV, 8-bit PCM, 8000 Hz, 1 channel" },
    { "Pcm16At16k", wavFile({ .rate = 16000, .dataWord = {} }, samplesLittleEndian()),
        "WAV, 16-bit PCM, 16000 Hz" },
    { "Text", bytes { 'h', 'e', 'l', 'l', 'o' }, "not a Sun .au or WAV file" },
    { "Empty", bytes {}, "not a Sun .au or WAV file" },
};

void PrintTo(const refusedCase &c, std::ostream *out)
{
    *out << c.name;
}

class RefusedAnnouncements : public AnnouncementAudioTest,
                             public ::testing::WithParamInterface<refusedCase> { };

} // namespace

TEST_P(AcceptedAnnouncements, AreJoinedAsEightKilohertzUlaw)
{
    const fs::path file = m_dir / "announcement";
    writeBytes(file, GetParam().file);
    EXPECT_EQ(runWith(file), GetParam().convertedSamples ? expectedUlaw() : bytes({ 1, 2, 3 }));
}

INSTANTIATE_TEST_SUITE_P(Formats, AcceptedAnnouncements, ::testing::ValuesIn(kAccepted),
    [](const auto &info) { return std::string(info.param.name); });

TEST_P(RefusedAnnouncements, StopTheRunNamingTheFileAndItsFormat)
{
    // Refused files are named .au even when their bytes are WAV or text, while accepted files have
    // no extension at all, so the format is told from the content.
    const fs::path file = m_dir / "announcement.au";
    writeBytes(file, GetParam().file);
    try {
        runWith(file);
        FAIL() << "joined";
    } catch (const std::runtime_error &e) {
        const std::string text = e.what();
        EXPECT_TRUE(text.starts_with(file.string() + ": ")) << text;
        EXPECT_NE(text.find(GetParam().says), std::string::npos) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, RefusedAnnouncements, ::testing::ValuesIn(kRefused),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AnnouncementAudioTest, StockClipsAreConvertedLikeAnnouncements)
{
    // As sox writes a clip unless told otherwise: 16-bit linear samples.
    writeBytes(
        m_dir / "clips" / "mar.au", XavFixture().plain().sampleEncoding(3).audio(samplesBigEndian()).bytes());
    bytes want;
    for (const char *clip : { "2000_", "21" }) {
        const bytes a = fakeClipAudio(clip);
        want.insert(want.end(), a.begin(), a.end());
    }
    const bytes converted = expectedUlaw();
    want.insert(want.end(), converted.begin(), converted.end());
    for (const char *clip : { "5", "14", "7", "9" }) {
        const bytes a = fakeClipAudio(clip);
        want.insert(want.end(), a.begin(), a.end());
    }
    EXPECT_EQ(runWith({}, 1), want);
}

TEST_F(AnnouncementAudioTest, FolderOrUnreadableFileIsReportedNotSkipped)
{
    fs::create_directory(m_dir / "org");
    try {
        runWith(m_dir / "org");
        FAIL() << "a folder was joined";
    } catch (const std::runtime_error &e) {
        // A folder must raise a runtime_error with exactly this text rather than being skipped.
        EXPECT_EQ(std::string(e.what()), (m_dir / "org").string() + ": a folder, not an audio file");
    }

    // A socket cannot be opened for reading, not even by root.
    const fs::path socketPath = m_dir / "org.au";
    // Binding a Unix socket at org.au leaves a filesystem entry that cannot be opened for reading.
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The path must fit in sun_path with its terminating NUL before strcpy copies it.
    ASSERT_LT(socketPath.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    try {
        runWith(socketPath);
        FAIL() << "a socket was joined";
    } catch (const lowlevel_file::file_error &e) {
        // The file_error must name the socket's path.
        EXPECT_EQ(e.fileName(), socketPath);
    }
    ::close(s);
}
