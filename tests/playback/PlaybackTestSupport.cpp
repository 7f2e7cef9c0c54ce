/*
 * Implements the helpers shared by the playback tests. They write recordings from raw µ-law codes
 * and grow a recording the way a live call does. They also convert to and from µ-law, generate
 * tones, measure RMS and zero-crossing frequency, and set up Qt through a global test environment.
 * LiveLogger keeps one recording open for its whole lifetime with the size marked unknown, and
 * appends slices of its audio either by hand or from its own thread. It settles the size once on
 * finish, which its destructor also reaches through stopAndFinish.
 */
#include "PlaybackTestSupport.h"

#include "XavFixture.h"
#include "g711.h"
#include "xavRecording.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <numbers>

#include <unistd.h>

namespace playbacktest {

std::filesystem::path writeRecording(
    const testsupport::TempDir &dir, const std::string &name, const std::vector<std::uint8_t> &audio)
{
    const auto path = dir / name;
    testsupport::XavFixture().audio(audio).writeTo(path);
    return path;
}

LiveLogger::LiveLogger(const std::filesystem::path &path, std::vector<std::uint8_t> audio, std::size_t written)
    : m_audio(std::move(audio))
{
    {
        // A first instance creates the file with the size marked unknown, flushes it and goes out
        // of scope; the recording the logger keeps is then opened on the existing file.
        xavRecording created(path.string());
        created.audio.sizeUnknown.set(true);
        created.file.flush();
    }
    m_recording = std::make_unique<xavRecording>(path.string());
    m_recording->audio.sizeUnknown.set(true);
    append(written);
}

LiveLogger::~LiveLogger()
{
    stopAndFinish();
}

void LiveLogger::append(std::size_t count)
{
    const std::size_t at = m_written;
    // Clamped to what is left, so appending past the end does nothing; m_written is atomic because
    // the real-time thread writes it while tests read written().
    count = std::min(count, m_audio.size() - at);
    if (count == 0)
        return;
    m_recording->audio.write(std::int64_t(at), m_audio.data() + at, std::int64_t(count));
    m_written = at + count;
}

void LiveLogger::finish()
{
    // Only the first call writes the size word, so stopAndFinish after a thread that already
    // finished does nothing more.
    if (m_finished)
        return;
    m_recording->audio.sizeUnknown.set(false);
    m_recording->file.flush();
    m_finished = true;
}

void LiveLogger::startRealTime()
{
    m_thread = std::thread([this] {
        // 160 codes every 20 ms is 8000 codes a second, real time for 8000 Hz audio.
        constexpr std::size_t kChunk = 160; // 20 ms
        const auto start = std::chrono::steady_clock::now();
        for (int c = 1; !m_stop && m_written < m_audio.size(); ++c) {
            // On a fixed schedule, so late wake-ups do not add up.
            std::this_thread::sleep_until(start + c * std::chrono::milliseconds(20));
            append(kChunk);
        }
        finish();
    });
}

void LiveLogger::stopAndFinish()
{
    // Sets the flag the thread checks before each chunk, waits for the thread, then finishes in
    // case it stopped early.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    finish();
}

std::vector<std::uint8_t> toUlaw(const std::vector<std::int16_t> &samples)
{
    std::vector<std::uint8_t> codes(samples.size());
    dsp::compressUlaw(samples, codes);
    return codes;
}

std::vector<std::int16_t> decodeUlaw(const std::vector<std::uint8_t> &codes)
{
    std::vector<std::int16_t> samples(codes.size());
    dsp::expandUlaw(codes, samples);
    return samples;
}

std::vector<std::int16_t> tone(double hertz, double amplitude, int samples)
{
    std::vector<std::int16_t> out(static_cast<std::size_t>(samples));
    for (int n = 0; n < samples; ++n)
        out[std::size_t(n)] = std::int16_t(std::lround(amplitude * std::sin(2 * std::numbers::pi * hertz * n / 8000.0)));
    return out;
}

double rms(const std::vector<std::int16_t> &samples, std::size_t first, std::size_t count)
{
    double sum = 0;
    for (std::size_t i = first; i < first + count && i < samples.size(); ++i)
        sum += double(samples[i]) * samples[i];
    // Divides by count even when the vector ends sooner, so samples past its end count as zero.
    return std::sqrt(sum / double(count));
}

namespace {

/// The application object the audio output and the painter need, and a
/// settings folder of this process only (test mode, pid in the name).
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The offscreen platform lets QGuiApplication start without a display; a platform already
        // set in the environment is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
        // The pid in the application name gives each test process its own settings folder, which
        // TearDown removes again.
        QCoreApplication::setApplicationName(QStringLiteral("tessmar-playback-test-%1").arg(::getpid()));
        m_app = std::make_unique<QGuiApplication>(m_argc, m_argv);
    }
    void TearDown() override
    {
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).removeRecursively();
        m_app.reset();
    }

private:
    int m_argc = 1;
    // QGuiApplication needs argc and argv to stay valid for its lifetime, so both live as members
    // next to it.
    char m_name[16] = "playback_tests";
    char *m_argv[2] = { m_name, nullptr };
    std::unique_ptr<QGuiApplication> m_app;
};

// Registered during static initialisation, so gtest runs SetUp before any test.
[[maybe_unused]] auto *const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

double toneFrequency(const std::vector<std::int16_t> &samples, std::size_t first, std::size_t count)
{
    double firstCrossing = -1, lastCrossing = -1;
    int periods = 0;
    for (std::size_t i = first + 1; i < std::min(first + count, samples.size()); ++i) {
        // Only a step from a negative sample to a non-negative one counts as a crossing.
        if (samples[i - 1] >= 0 || samples[i] < 0)
            continue;
        // Linear interpolation: with -100 followed by 300, the crossing lies at i - 1 + (-100) /
        // (-400) = i - 0.75.
        const double at = double(i - 1) + double(samples[i - 1]) / double(samples[i - 1] - samples[i]);
        if (firstCrossing < 0)
            firstCrossing = at;
        else
            ++periods;
        lastCrossing = at;
    }
    // A 1000 Hz tone crosses every 8 samples: ten crossings span 72 samples and 9 periods, giving
    // 9 × 8000 / 72 = 1000.
    return periods > 0 ? periods * 8000.0 / (lastCrossing - firstCrossing) : 0.0;
}

} // namespace playbacktest
