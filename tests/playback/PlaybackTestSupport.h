#pragma once

#include "TempDir.h"

#include <cmath>
#include <cstdint>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class xavRecording;

namespace playbacktest {

/// A recording file holding exactly these µ-law bytes as its audio.
std::filesystem::path writeRecording(
    const testsupport::TempDir &dir, const std::string &name, const std::vector<std::uint8_t> &audio);

/// 16-bit samples as µ-law codes, and the codes as the player decodes them.
std::vector<std::uint8_t> toUlaw(const std::vector<std::int16_t> &samples);
std::vector<std::int16_t> decodeUlaw(const std::vector<std::uint8_t> &codes);

std::vector<std::int16_t> tone(double hertz, double amplitude, int samples);

/// Root mean square of samples [first, first + count).
double rms(const std::vector<std::int16_t> &samples, std::size_t first, std::size_t count);

/// The frequency of a steady tone in samples [first, first + count) at
/// 8000 Hz, from its interpolated upward zero crossings; 0 without two.
double toneFrequency(const std::vector<std::int16_t> &samples, std::size_t first, std::size_t count);

/// A logger writing a call: the recording's size word says "unknown" while
/// it appends the audio under its lock, and it settles the size at the end.
/// Appends by hand, or in 20 ms chunks in real time on a thread of its own.
class LiveLogger {
public:
    /// Creates the recording with the first `written` bytes of `audio`.
    LiveLogger(const std::filesystem::path &path, std::vector<std::uint8_t> audio, std::size_t written);
    ~LiveLogger();

    /// Appends the next `count` bytes (at most what is left).
    void append(std::size_t count);
    /// Writes the size word: the call is over.
    void finish();
    /// Appends the rest in real time, then finishes, on its own thread.
    void startRealTime();
    /// Stops the real-time thread where it is and finishes the recording.
    void stopAndFinish();
    bool finished() const { return m_finished; }
    std::size_t written() const { return m_written; }

private:
    std::vector<std::uint8_t> m_audio;
    std::unique_ptr<xavRecording> m_recording;
    std::atomic<std::size_t> m_written = 0;
    std::atomic<bool> m_finished = false;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

inline double decibels(double ratio)
{
    return 20.0 * std::log10(ratio);
}

} // namespace playbacktest
