/*
 * Plays recordings through the application's player on a real audio server and checks what a
 * listener would hear. A capture process records the output device's monitor, and the decoded
 * recording is matched against that capture window by window for gaps, skips and level. Other
 * tests drive pause, seek, skip, mute, speed and device switching. They also cover deleted and
 * locked files, live recordings still being written, read failures and a missing server. Most of
 * them spin the Qt event loop until the player's state or positions meet a condition. Positions
 * count 16-bit output bytes, so one second at 8000 Hz is 16000.
 */
#include "AuConverterIODevice.h"
#include "AuPlayer.h"
#include "ChildProcess.h"
#include "DemoSignals.h"
#include "PlaybackTestSupport.h"

#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <system_error>
#include <thread>

using namespace playbacktest;

namespace {

constexpr int kRate = 8000;
// 800 samples at 8000 Hz.
constexpr int kWindow = kRate / 10; // 100 ms

/// Runs the event loop until `done` or the time-out; true when done.
bool spinUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // Events run in 5 ms slices with a 5 ms sleep between them, so done() is checked about every
    // 10 ms and the time-out is only noticed at those checks.
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(5);
    }
    return true;
}

void spinFor(int ms)
{
    // A condition that never holds turns spinUntil into a timed wait that keeps the event loop
    // running.
    spinUntil([] { return false; }, ms);
}

/// A call-like recording: a caller-ID burst, speech, and speech right up to
/// its last sample, so a cut-off end shows.
std::vector<std::uint8_t> callAudio(double seconds)
{
    // A fixed seed makes every call with the same length produce the same audio.
    std::mt19937 rng(42);
    demo::Samples samples;
    demo::appendSilence(samples, 0.1);
    demo::CallerIdMessage message;
    message.number = "5551234";
    message.name = "TEST";
    demo::appendCallerIdBurst(samples, demo::mdmfMessage(message));
    demo::appendSpeechLike(samples, seconds, rng);
    // The last 200 ms: a steady tone that cannot be mistaken for silence.
    const auto tail = tone(700, 8000, kRate / 5);
    samples.insert(samples.end(), tail.begin(), tail.end());
    demo::addLineNoise(samples, rng);
    return toUlaw(samples);
}

/// Records what an output device plays, through its monitor.
class SinkCapture {
public:
    explicit SinkCapture(const QString &sink)
    {
        // Runs PulseAudio's parec on the sink's monitor source as raw signed 16-bit little-endian
        // mono at 8000 Hz. That matches the recording's format, so captured and expected samples
        // compare one to one.
        m_process.start(QStringLiteral("parec"),
            { QStringLiteral("-d"), sink + QStringLiteral(".monitor"), QStringLiteral("--rate=8000"),
                QStringLiteral("--channels=1"), QStringLiteral("--format=s16le"), QStringLiteral("--raw"),
                QStringLiteral("--latency-msec=20") });
        // started() is false if parec cannot be launched within 5 s.
        m_started = m_process.waitForStarted(5000);
    }
    ~SinkCapture() { finish(); }

    bool started() const { return m_started; }

    std::vector<std::int16_t> finish()
    {
        // Terminates before the last read, so everything parec wrote before exiting is collected;
        // a later call finds it stopped and only reads what is left.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(5000);
        }
        m_bytes += m_process.readAllStandardOutput();
        std::vector<std::int16_t> samples(std::size_t(m_bytes.size()) / 2);
        if (!samples.empty())
            std::memcpy(samples.data(), m_bytes.constData(), samples.size() * 2);
        return samples;
    }

    /// Keeps the pipe drained while the test waits; returns the bytes so far.
    qsizetype collect()
    {
        // Reading regularly keeps parec from blocking on a full pipe while the test waits in the
        // event loop.
        m_bytes += m_process.readAllStandardOutput();
        return m_bytes.size();
    }

private:
    QProcess m_process;
    QByteArray m_bytes;
    bool m_started = false;
};

/// Correlation of `expected` against `captured` starting at `lag`, over one
/// window; 1 for identical shapes.
double correlation(const std::vector<std::int16_t> &expected, std::size_t first, const std::vector<std::int16_t> &captured,
    std::ptrdiff_t lag, std::size_t count)
{
    // Normalised cross-correlation over count samples: 1 when the captured window is a positive
    // multiple of the expected one, 0 when either side is silent.
    double xy = 0, xx = 0, yy = 0;
    for (std::size_t i = first; i < first + count; ++i) {
        const std::ptrdiff_t j = std::ptrdiff_t(i) + lag;
        const double x = expected[i];
        // Indices outside the capture count as silence.
        const double y = j >= 0 && std::size_t(j) < captured.size() ? captured[std::size_t(j)] : 0.0;
        xy += x * y;
        xx += x * x;
        yy += y * y;
    }
    return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0.0;
}

/// Where the recording starts inside the capture: the lag that best matches
/// 100 ms from its first loud sample on.
std::ptrdiff_t findLag(const std::vector<std::int16_t> &expected, const std::vector<std::int16_t> &captured)
{
    // The first sample louder than 2000 anchors the search, so the match uses sound and not the
    // leading silence; 2000 lies below the tail tone's 8000 amplitude.
    const auto loud = std::find_if(expected.begin(), expected.end(), [](std::int16_t v) { return std::abs(v) > 2000; });
    const std::size_t anchor = std::size_t(loud - expected.begin());
    std::ptrdiff_t best = 0;
    double bestScore = -1;
    // Lags start at -anchor, so the anchor maps to capture index 0 or later, and stop while a
    // whole window still fits in the capture.
    for (std::ptrdiff_t lag = -std::ptrdiff_t(anchor); std::size_t(std::ptrdiff_t(anchor) + lag) + kWindow < captured.size(); ++lag) {
        const double score = correlation(expected, anchor, captured, lag, kWindow);
        if (score > bestScore) {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

/// Every 100 ms window of `expected` that carries sound is in the capture,
/// all at one lag (a gap or a skip would move the later windows) and at its
/// level.
void expectCaptureHolds(const std::vector<std::int16_t> &expected, const std::vector<std::int16_t> &captured)
{
    const std::ptrdiff_t lag = findLag(expected, captured);
    // Windows are counted from the end, so the last 100 ms always forms a full window and a
    // cut-off end is caught; a remainder at the start is left out.
    std::size_t windows = expected.size() / kWindow;
    for (std::size_t w = 0; w < windows; ++w) {
        const std::size_t first = expected.size() - (w + 1) * kWindow; // from the end backwards
        const double level = rms(expected, first, kWindow);
        if (level < 100)
            continue; // the pauses of the speech carry no shape to compare
        // A gap or a skipped stretch shifts every later window away from the single lag and drops
        // its correlation.
        EXPECT_GT(correlation(expected, first, captured, lag, kWindow), 0.98)
            << "window ending " << (w * 100) << " ms before the end";
        const std::ptrdiff_t at = std::ptrdiff_t(first) + lag;
        const double got = at >= 0 ? rms(captured, std::size_t(at), kWindow) : 0;
        // Adding 1 keeps the logarithm finite when the capture is silent; each level must lie
        // within 1 dB of the recording's.
        EXPECT_NEAR(decibels((got + 1) / level), 0.0, 1.0) << "window ending " << (w * 100) << " ms before the end";
    }
}

class Player : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
        if (outputs.isEmpty())
            GTEST_SKIP() << "no audio server (scripts/test.sh starts one)";
        m_device = QMediaDevices::defaultAudioOutput();
        // A sink whose id is "null" is preferred when one exists; otherwise the default output is
        // used.
        for (const QAudioDevice &d : outputs)
            if (d.id() == "null")
                m_device = d;
    }

    QString recording(const std::string &name, const std::vector<std::uint8_t> &audio)
    {
        return QString::fromStdString(writeRecording(m_dir, name, audio).string());
    }

    /// Plays until the player says the recording is over.
    static bool playedOut(AuPlayer &player, int timeoutMs)
    {
        return spinUntil([&] { return player.state() != QAudio::ActiveState; }, timeoutMs);
    }

    testsupport::TempDir m_dir;
    QAudioDevice m_device;
};

TEST_F(Player, SinkReceivesTheWholeDecodedRecordingBeforeItCountsAsFinished)
{
    const auto audio = callAudio(1.5);
    const auto expected = decodeUlaw(audio);
    SinkCapture capture(QString::fromUtf8(m_device.id()));
    ASSERT_TRUE(capture.started());
    // Waits until the monitor has delivered two windows, so the capture is running before playback
    // starts.
    ASSERT_TRUE(spinUntil([&] { return capture.collect() >= 2 * kWindow; }, 5000)) << "the monitor delivers nothing";

    AuPlayer player(m_device);
    ASSERT_TRUE(player.hasOutput());
    player.setVolume(1.0f);
    ASSERT_TRUE(player.play(recording("call.au", audio)));
    // Two output bytes per µ-law code.
    EXPECT_EQ(player.size(), qint64(2 * audio.size()));
    // Recording length in milliseconds; the time-out adds 5 s to it.
    const int lengthMs = int(audio.size() * 1000 / kRate);
    ASSERT_TRUE(spinUntil(
        [&] {
            capture.collect();
            return player.state() != QAudio::ActiveState;
        },
        lengthMs + 5000));
    // Only the capture's own latency: the player must not call it finished
    // while the end of the call is still on its way to the speaker.
    spinFor(60);
    const auto captured = capture.finish();
    EXPECT_TRUE(player.status().isEmpty()) << player.status().toStdString();

    expectCaptureHolds(expected, captured);
}

TEST_F(Player, PauseResumeSeekAndStop)
{
    AuPlayer player(m_device);
    ASSERT_TRUE(player.play(recording("long.au", callAudio(3.0))));
    ASSERT_TRUE(spinUntil([&] { return player.position() > 0; }, 3000));

    player.suspend();
    spinFor(100);
    EXPECT_EQ(player.state(), QAudio::SuspendedState);
    const qint64 paused = player.position();
    spinFor(400);
    EXPECT_EQ(player.position(), paused);
    EXPECT_TRUE(player.resume());
    ASSERT_TRUE(spinUntil([&] { return player.position() > paused; }, 3000));
    EXPECT_EQ(player.state(), QAudio::ActiveState);

    // For example, with a size of 48000 the target is 48000 / 4 * 2 + 1 = 24001, and the seek
    // returns 24000. A seek past the size is refused and leaves that position.
    const qint64 middle = player.size() / 4 * 2 + 1; // odd: rounds down to a whole sample
    EXPECT_EQ(player.seek(middle), middle - 1);
    EXPECT_EQ(player.seek(player.size() + 2), middle - 1) << "out of range: refused";
    ASSERT_TRUE(spinUntil([&] { return player.position() > middle; }, 3000));

    player.stop();
    EXPECT_EQ(player.state(), QAudio::StoppedState);
}

TEST_F(Player, SkipMovesByWhatItSaysAndStopsAtTheEnds)
{
    AuPlayer player(m_device);
    // Without a recording loaded, skip returns 0.
    EXPECT_EQ(player.skip(16000), 0) << "nothing to move without a recording";
    ASSERT_TRUE(player.play(recording("skip.au", callAudio(40.0))));
    player.suspend();
    spinFor(100);
    const qint64 start = player.position();
    const qint64 second = 2 * kRate;
    // Skips are relative to the current position: +30 s, then -5 s, then +5 s land at start + 30
    // s, + 25 s and + 30 s. Sixty seconds back stop at 0, and an hour ahead stops at the size.
    EXPECT_EQ(player.skip(30 * second), start + 30 * second);
    EXPECT_EQ(player.skip(-5 * second), start + 25 * second);
    EXPECT_EQ(player.skip(5 * second), start + 30 * second);
    EXPECT_EQ(player.skip(-60 * second), 0) << "held to the start";
    EXPECT_EQ(player.skip(3600 * second), player.size()) << "held to the end";
    EXPECT_EQ(player.state(), QAudio::SuspendedState) << "a skip keeps the pause";
}

TEST_F(Player, MuteSilencesTheOutputAndUnmuteRestoresTheLevel)
{
    const auto audio = toUlaw(tone(1000, 8000, kRate * 8));
    const double level = rms(decodeUlaw(audio), 0, kRate);
    SinkCapture capture(QString::fromUtf8(m_device.id()));
    ASSERT_TRUE(capture.started());
    ASSERT_TRUE(spinUntil([&] { return capture.collect() >= 2 * kWindow; }, 5000)) << "the monitor delivers nothing";

    AuPlayer player(m_device);
    player.setVolume(1.0f);
    ASSERT_TRUE(player.play(recording("tone.au", audio)));
    // Waits until half a second, 8000 bytes, has been heard.
    ASSERT_TRUE(spinUntil([&] { return player.heardPosition() > 2 * kRate / 2; }, 5000));

    // What the output already holds (up to its one-second buffer) plays out
    // at the old volume: measure once it has.
    const auto settledWindow = [&] {
        // Waits 1.5 s, longer than the output's one-second buffer, so what it held at the previous
        // volume has played. The lambda then returns the capture's sample range over the next 400
        // ms.
        spinUntil([&] { capture.collect(); return false; }, 1500);
        const std::size_t from = std::size_t(capture.collect()) / 2;
        spinUntil([&] { capture.collect(); return false; }, 400);
        return std::pair { from, std::size_t(capture.collect()) / 2 };
    };

    player.setMuted(true);
    player.setVolume(0.5f); // changed while muted: silent still, and the one restored
    EXPECT_TRUE(player.isMuted());
    const auto muted = settledWindow();
    player.setMuted(false);
    const auto unmuted = settledWindow();
    ASSERT_EQ(player.state(), QAudio::ActiveState) << "the tone outlasts the test";
    const auto captured = capture.finish();
    ASSERT_GE(captured.size(), unmuted.second);

    // The muted range must be practically silent, below an RMS of 1.
    EXPECT_LT(rms(captured, muted.first, muted.second - muted.first), 1.0) << "muted: silence";
    // Volume 0.5 is a sample gain of 0.125 (the slider's curve): -18 dB.
    const double got = rms(captured, unmuted.first, unmuted.second - unmuted.first);
    // 0.5 cubed is 0.125, and 20 log10 0.125 is about -18.1 dB, to be met within 1 dB.
    EXPECT_NEAR(decibels(got / level), decibels(0.125), 1.0) << "unmuted: the volume's level";
}

TEST_F(Player, SpeedChangesThePlayedDurationAndKeepsThePitch)
{
    const struct {
        double speed;
        int seconds;
    } cases[] = { { 1.5, 10 }, { 0.5, 2 }, { 2.0, 4 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << "x");
        SinkCapture capture(QString::fromUtf8(m_device.id()));
        ASSERT_TRUE(capture.started());
        ASSERT_TRUE(spinUntil([&] { return capture.collect() >= 2 * kWindow; }, 5000))
            << "the monitor delivers nothing";

        AuPlayer player(m_device);
        player.setVolume(1.0f);
        player.setSpeed(c.speed);
        ASSERT_TRUE(player.play(recording("tone.au", toUlaw(tone(1000, 8000, kRate * c.seconds)))));
        ASSERT_TRUE(spinUntil(
            [&] {
                capture.collect();
                return player.state() != QAudio::ActiveState;
            },
            int(c.seconds / c.speed * 1000) + 5000));
        // Playback ends only after the decoder has read the whole recording.
        EXPECT_EQ(player.position(), player.size());
        EXPECT_TRUE(player.status().isEmpty()) << player.status().toStdString();
        spinFor(100);
        const auto captured = capture.finish();

        const auto loud = [](std::int16_t v) { return std::abs(v) > 2000; };
        const auto first = std::find_if(captured.begin(), captured.end(), loud);
        const auto last = std::find_if(captured.rbegin(), captured.rend(), loud);
        ASSERT_NE(first, captured.end()) << "nothing was played";
        const std::size_t begin = std::size_t(first - captured.begin());
        // Samples from the first to the last sample louder than 2000; divided by 8000 this is the
        // played duration in seconds.
        const std::size_t span = std::size_t(captured.rend() - last) - begin;
        EXPECT_NEAR(double(span) / kRate, c.seconds / c.speed, 0.15) << "seconds of played audio";
        // Measured over the middle half of the played span, away from its start and end.
        EXPECT_NEAR(toneFrequency(captured, begin + span / 4, span / 2), 1000.0, 20.0) << "the pitch is kept";
    }
}

TEST_F(Player, HeardPositionFollowsTheRecordingTimeAtAnySpeed)
{
    AuPlayer player(m_device);
    player.setSpeed(2.0);
    ASSERT_TRUE(player.play(recording("fast.au", callAudio(30.0))));
    const qint64 second = 2 * kRate;
    ASSERT_TRUE(spinUntil([&] { return player.heardPosition() > second; }, 5000));

    // Recording seconds heard per second of wall time, once the output
    // plays. The null sink takes its audio in bursts and a loaded machine
    // stalls the output now and then, which only slows the pace: the bounds
    // tell 2x from 1x and leave room below.
    const auto pace = [&] {
        const qint64 moving = player.heardPosition();
        EXPECT_TRUE(spinUntil([&] { return player.heardPosition() > moving; }, 3000));
        QElapsedTimer clock;
        clock.start();
        const qint64 from = player.heardPosition();
        spinFor(3000);
        const qint64 to = player.heardPosition();
        EXPECT_LE(to, player.position()) << "heard before it is read";
        // Recording seconds gained divided by wall seconds elapsed.
        return double(to - from) / double(second) / (double(clock.elapsed()) / 1000.0);
    };
    const double fast = pace();
    EXPECT_GT(fast, 1.25);
    EXPECT_LT(fast, 2.3);

    // The change goes on from where the listener is, neither back nor ahead.
    const qint64 before = player.heardPosition();
    player.setSpeed(1.0);
    EXPECT_EQ(player.speed(), 1.0);
    // Switching speed must keep the heard position within a quarter second, 4000 bytes, of where
    // it was.
    EXPECT_NEAR(double(player.heardPosition()), double(before), double(second) / 4);
    EXPECT_EQ(player.state(), QAudio::ActiveState);
    spinFor(1000); // what the output held at 2x
    const double normal = pace();
    EXPECT_GT(normal, 0.4);
    EXPECT_LT(normal, 1.2);

    // A jump shows at once, less what the output still holds of the old
    // place (up to its one-second buffer), and goes on from there.
    const qint64 target = 20 * second;
    EXPECT_EQ(player.seek(target), target);
    EXPECT_LE(player.heardPosition(), target);
    // The target is 20 s, 320000 bytes; right after the seek the heard position may trail it by up
    // to 1.25 s but must not pass it.
    EXPECT_GT(player.heardPosition(), target - second * 5 / 4);
    EXPECT_TRUE(spinUntil([&] { return player.heardPosition() > target + second / 2; }, 5000));
}

TEST_F(Player, SwitchingTheDeviceWhilePausedKeepsTheHeardPositionAndPause)
{
    AuPlayer player(m_device);
    ASSERT_TRUE(player.play(recording("switch.au", callAudio(3.0))));
    // 4000 bytes is a quarter second heard.
    ASSERT_TRUE(spinUntil([&] { return player.heardPosition() > 4000; }, 5000));
    player.suspend();
    spinFor(50);
    const qint64 at = player.heardPosition();
    // Re-selecting the same device rebuilds the output; the position must then equal the heard
    // position from the pause, and the pause must be kept.
    ASSERT_TRUE(player.setDevice(m_device));
    EXPECT_EQ(player.position(), at);
    EXPECT_EQ(player.state(), QAudio::SuspendedState);
    // A null QAudioDevice is refused, and the existing output is kept.
    EXPECT_FALSE(player.setDevice(QAudioDevice())) << "a null device is refused";
    EXPECT_TRUE(player.hasOutput());
}

TEST_F(Player, SwitchingTheDeviceResumesWhereTheListenerIs)
{
    AuPlayer player(m_device);
    ASSERT_TRUE(player.play(recording("heard.au", callAudio(4.0))));
    // Well into the call, with the output's buffer filled ahead of the speaker.
    ASSERT_TRUE(spinUntil([&] { return player.heardPosition() > 16000; }, 5000));
    const qint64 readAhead = player.position();
    const qint64 heard = player.heardPosition();
    // 4000 bytes is a quarter second of output held ahead of the speaker.
    EXPECT_LT(heard, readAhead - 4000) << "the output holds a good part of a second";
    ASSERT_TRUE(player.setDevice(m_device));
    // Only the time between the two calls lies between them.
    EXPECT_NEAR(double(player.position()), double(heard), 1600.0);
    EXPECT_LT(player.position(), readAhead - 4000) << "resumed where the decoder had read to";
    EXPECT_EQ(player.state(), QAudio::ActiveState);
}

TEST_F(Player, RecordingDeletedWhilePlayingPlaysToItsEnd)
{
    AuPlayer player(m_device);
    const QString path = recording("deleted.au", callAudio(1.5));
    ASSERT_TRUE(player.play(path));
    ASSERT_TRUE(spinUntil([&] { return player.position() > 0; }, 3000));
    // The file is removed mid-play; the player must still reach the size with no status.
    std::filesystem::remove(path.toStdString());
    ASSERT_TRUE(playedOut(player, 10000));
    EXPECT_EQ(player.position(), player.size());
    EXPECT_TRUE(player.status().isEmpty()) << player.status().toStdString();
}

TEST_F(Player, WritersLockNeitherStallsTheEventLoopNorEndsTheRecording)
{
    AuPlayer player(m_device);
    const QString path = recording("locked.au", callAudio(3.0));
    ASSERT_TRUE(player.play(path));
    ASSERT_TRUE(spinUntil([&] { return player.position() > 0; }, 3000));

    // The longest time the event loop went without serving a 10 ms timer.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // Each tick records the time since the previous one, so the largest value is the event
        // loop's longest stall.
        longestGap = std::max(longestGap, sinceTick.restart());
    });
    bool endedWhileLocked = false;
    {
        // A logger holds its lock for 2 s; it lets go by itself.
        lftest::LockHolder logger(path.toStdString(), true);
        std::atomic<bool> released = false;
        std::thread clock([&] {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            // The release comes from another thread, so the main thread keeps spinning; released
            // is atomic because both threads touch it.
            logger.release();
            released = true;
        });
        sinceTick.start();
        ticker.start(10);
        while (!released) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // Any moment outside the active state during the lock counts as an early end.
            endedWhileLocked = endedWhileLocked || player.state() != QAudio::ActiveState;
        }
        ticker.stop();
        clock.join();
    }
    // Waiting for the lock shows as the logger's whole 2 s; the bound leaves
    // room for a loaded machine that holds a thread back now and then.
    EXPECT_LT(longestGap, 1000) << "the user-interface thread waited for the lock";
    EXPECT_FALSE(endedWhileLocked) << "a locked file is no end of the recording";
    ASSERT_TRUE(playedOut(player, 10000));
    EXPECT_EQ(player.position(), player.size()) << "played on to the end once the lock was gone";
    EXPECT_TRUE(player.status().isEmpty()) << player.status().toStdString();
}

TEST_F(Player, LiveRecordingPlaysThroughItsGrowthAndEndsWhenTheLoggerFinishes)
{
    const auto audio = callAudio(2.5);
    SinkCapture capture(QString::fromUtf8(m_device.id()));
    ASSERT_TRUE(capture.started());
    ASSERT_TRUE(spinUntil([&] { return capture.collect() >= 2 * kWindow; }, 5000)) << "the monitor delivers nothing";

    // Half a second is on disk when the listener starts; the rest comes in
    // real time.
    const auto path = m_dir / "live.au";
    // kRate / 2 codes is half a second on disk; startRealTime then adds the rest at 8000 codes a
    // second.
    LiveLogger logger(path, audio, kRate / 2);
    AuPlayer player(m_device);
    player.setVolume(1.0f);
    ASSERT_TRUE(player.play(QString::fromStdString(path.string())));
    EXPECT_TRUE(player.isLive());
    logger.startRealTime();

    bool endedBeforeTheLogger = false;
    ASSERT_TRUE(spinUntil(
        [&] {
            capture.collect();
            const bool over = player.state() != QAudio::ActiveState;
            // An end seen while the logger has not finished fails the test.
            endedBeforeTheLogger = endedBeforeTheLogger || (over && !logger.finished());
            return over;
        },
        int(audio.size() * 1000 / kRate) + 5000));
    spinFor(60);
    const auto captured = capture.finish();
    EXPECT_FALSE(endedBeforeTheLogger) << "reaching the logger's edge is no end";
    EXPECT_TRUE(player.status().isEmpty()) << player.status().toStdString();
    EXPECT_FALSE(player.isLive());
    // Once the logger has finished, the size is two bytes per code of the whole call.
    EXPECT_EQ(player.size(), qint64(2 * audio.size()));
    EXPECT_EQ(player.position(), player.size());
    expectCaptureHolds(decodeUlaw(audio), captured);
}

TEST_F(Player, EndGoesToOneSecondBehindTheLogger)
{
    const auto audio = callAudio(8.0);
    const auto path = m_dir / "live-end.au";
    // Four seconds are on disk before the player starts.
    LiveLogger logger(path, audio, 4 * kRate);
    AuPlayer player(m_device);
    ASSERT_TRUE(player.play(QString::fromStdString(path.string())));
    logger.startRealTime();
    ASSERT_TRUE(spinUntil([&] { return player.position() > 0; }, 3000));

    // seekToEnd must land one second, 16000 bytes, behind what the logger has written, counted in
    // output bytes.
    const qint64 reached = player.seekToEnd();
    const qint64 written = 2 * qint64(logger.written());
    // The logger may append a chunk (320 bytes of PCM) between the two looks.
    EXPECT_NEAR(double(written - reached), 2.0 * kRate, 2 * 320.0);
    EXPECT_TRUE(spinUntil([&] { return player.position() > reached; }, 3000)) << "plays on from there";
    EXPECT_EQ(player.state(), QAudio::ActiveState);
    EXPECT_TRUE(player.isLive());

    logger.stopAndFinish();
    EXPECT_TRUE(playedOut(player, 10000));
    EXPECT_FALSE(player.isLive());
    EXPECT_EQ(player.position(), player.size());
}

// Plays through a decoding device whose file fails to read after a second.
class PlayerWithFailingFile : public AuPlayer {
public:
    using AuPlayer::AuPlayer;

protected:
    AuConverterIODevice *createDecoder(const QString &path) override
    {
        class FailingDecoder : public AuConverterIODevice {
        public:
            FailingDecoder(const QString &path, QObject *parent)
                : AuConverterIODevice(path, parent, true)
            {
            }

        protected:
            std::optional<qint64> readAudio(qint64 offset, std::uint8_t *into, qint64 count) override
            {
                // Reads from offset 8000 on throw an I/O system_error; earlier offsets read
                // normally.
                if (offset >= kRate)
                    throw std::system_error(EIO, std::system_category(), "File read failed");
                return AuConverterIODevice::readAudio(offset, into, count);
            }
        };
        // The player is the parent and so owns the decoder.
        return new FailingDecoder(path, this);
    }
};

// The failure must stop the player and leave the exception's message in status(); 200 ms later the
// state must still be stopped.
TEST_F(Player, FailedReadStopsTheRecordingWithItsReasonOnce)
{
    PlayerWithFailingFile player(m_device);
    ASSERT_TRUE(player.play(recording("failing.au", callAudio(3.0))));
    ASSERT_TRUE(playedOut(player, 10000));
    EXPECT_EQ(player.state(), QAudio::StoppedState);
    EXPECT_TRUE(player.status().contains(QStringLiteral("File read failed"))) << player.status().toStdString();
    spinFor(200);
    EXPECT_EQ(player.state(), QAudio::StoppedState) << "the output does not try again";
}

TEST_F(Player, FileThatCannotBeOpenedLeavesThePlayerIdleWithAStatus)
{
    AuPlayer player(m_device);
    // A missing file and an empty path are both refused, with a status and the position at 0.
    EXPECT_FALSE(player.play(QString::fromStdString((m_dir / "missing.au").string())));
    EXPECT_FALSE(player.status().isEmpty());
    EXPECT_EQ(player.position(), 0);
    EXPECT_FALSE(player.play(QString()));
    EXPECT_NE(player.state(), QAudio::ActiveState);
}

// Run by NoAudioServer below in a child process that has no server.
TEST(PlayerChild, WithoutServer)
{
    // Runs only when the parent sets TESSMAR_PLAYER_CHILD, so a normal run skips it.
    if (qEnvironmentVariableIsEmpty("TESSMAR_PLAYER_CHILD"))
        GTEST_SKIP() << "runs only as the child of NoAudioServer";
    testsupport::TempDir dir;
    AuPlayer player(QMediaDevices::defaultAudioOutput());
    EXPECT_FALSE(player.hasOutput());
    EXPECT_FALSE(player.status().isEmpty());
    // Without an output even a valid recording is refused, and the remaining controls must return
    // without crashing or hanging.
    EXPECT_FALSE(player.play(QString::fromStdString(writeRecording(dir, "a.au", callAudio(0.5)).string())));
    EXPECT_EQ(player.state(), QAudio::StoppedState);
    EXPECT_EQ(player.position(), 0);
    EXPECT_EQ(player.bitsPerSecond(), 0);
    EXPECT_FALSE(player.resume());
    player.stop();
    player.suspend();
}

TEST(PlayerNoServer, StaysIdleWithAStatusWithoutCrashOrHang)
{
    testsupport::TempDir runtime;
    const auto config = runtime / "client.conf";
    // autospawn = no keeps the PulseAudio client library from starting a server of its own.
    std::ofstream(config) << "autospawn = no\n";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSMAR_PLAYER_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.path().string()));
    // PULSE_SERVER names a socket path that does not exist and XDG_RUNTIME_DIR points at the empty
    // temporary folder, so the child finds no server.
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/tessmar-no-server"));
    env.insert(QStringLiteral("PULSE_CLIENTCONFIG"), QString::fromStdString(config.string()));
    child.setProcessEnvironment(env);
    // Reruns this test binary filtered to the child test; a crash shows as an abnormal exit and a
    // hang as the 60 s time-out.
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=PlayerChild.WithoutServer") });
    ASSERT_TRUE(child.waitForFinished(60000)) << "the player hung without an audio server";
    const QByteArray out = child.readAllStandardOutput() + child.readAllStandardError();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // Checking gtest's summary line shows that the child test actually ran and passed instead of
    // being skipped.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

} // namespace
