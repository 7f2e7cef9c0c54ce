#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

/// A file to append does not exist; the text is its path.
class aggregationFileMissing : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Joins µ-law audio from recording files and stock clips into one output:
/// a new recording file or a stream sink. Lives for one run on one thread.
/// An aggregator destroyed before `finish()` discards what it wrote (a
/// recording output leaves no file behind; a sink is told nothing more and
/// discards its own output when it is destroyed unfinished).
class auAggregator {
public:
    /// Receives the joined audio of a stream run. An unfinished sink that is
    /// destroyed must not leave a half-written output.
    class streamCallback {
    public:
        virtual void block(std::span<const std::uint8_t> bytes) = 0;
        virtual void silence(double seconds) = 0;
        virtual void finish() = 0;
        virtual ~streamCallback() = default;
    };

    class implementation {
    public:
        explicit implementation(std::string stockAudioFolder);
        virtual void append(std::span<const std::uint8_t> bytes) = 0;
        virtual void finish() = 0;
        virtual void appendSilence(double seconds) = 0;
        virtual ~implementation() = default;

        const std::string &stockAudioFolder() const { return m_stockAudioFolder; }

    private:
        std::string m_stockAudioFolder;
    };

    class recfileImplementation;
    class streamImplementation;

    /// Writes a temporary file beside `outputPath` (finishedOutput) and moves
    /// it to `outputPath` on finish. With a `headerSourcePath`, the output is
    /// a copy of that recording's call: it takes its header fields, format tag
    /// and extended entries (its notes among them), but no digest, so it is not
    /// sealed. Without, the output takes the logger fields of the recording
    /// already at `outputPath` (defaults when there is none) and `notes` as its notes.
    static std::unique_ptr<auAggregator> toRecordingFile(const std::string &outputPath,
        const std::string &stockAudioFolder, const std::string &headerSourcePath, const std::string &notes);
    static std::unique_ptr<auAggregator> toStream(
        std::shared_ptr<streamCallback> sink, const std::string &stockAudioFolder);

    explicit auAggregator(std::unique_ptr<implementation> impl);
    ~auAggregator();
    auAggregator(const auAggregator &) = delete;
    auAggregator &operator=(const auAggregator &) = delete;

    /// Appends a recording's audio, each byte through the gain table of
    /// `gain` when `applyGain`. Throws aggregationFileMissing when the file
    /// does not exist; an empty path appends nothing.
    void appendFile(const std::string &path, bool applyGain, float gain);
    /// Appends an announcement without gain, converted to µ-law where needed
    /// (see announcementAudio). Throws aggregationFileMissing when the file
    /// does not exist, the errors of announcementAudio for a file that is not
    /// usable; an empty path appends nothing.
    void appendAnnouncement(const std::string &path);
    /// The stock clip `name` + ".au" of the stock audio folder, as an announcement.
    void appendClip(const std::string &name);
    void sayYear(int year);
    void sayMonth(int month);
    void sayNumber(int number);
    void appendEndOfRecording();
    void appendSilence(double seconds);
    /// Completes the output and lets go of the implementation.
    void finish();

    /// The path of the clip `name`.
    std::string clipPath(const std::string &name) const;

    /// Called before each block that appendFile() reads, so that a stop can
    /// end the run inside a long recording; it throws to stop.
    void setInterruptionPoint(std::function<void()> interruptionPoint);

private:
    /// Throws aggregationFileMissing for a missing file, logic_error after finish().
    void requireAppendable(const std::string &path) const;
    const std::array<std::uint8_t, 256> &gainTable(float gain);

    std::unique_ptr<implementation> m_impl;
    std::map<float, std::array<std::uint8_t, 256>> m_gainTables;
    std::function<void()> m_interruptionPoint;
};

/// µ-law byte -> µ-law byte of the sample scaled by `gain` (truncated toward
/// zero, clipped), with 0x00 avoided (it becomes 0x02).
std::array<std::uint8_t, 256> ulawGainTable(float gain);
