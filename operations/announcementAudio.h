#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

/// A file that cannot be joined as an announcement or stock clip: a folder,
/// or audio in another format. The text is the path, ": " and the reason.
class unusableAnnouncement : public std::runtime_error {
public:
    unusableAnnouncement(const std::string &path, const std::string &reason);
};

/// The audio of an announcement or a stock clip as 8 kHz µ-law bytes, ready
/// to be joined with recordings. Takes Sun .au files (µ-law, or 16-bit linear
/// PCM, which it converts) and WAV files (16-bit PCM, converted, or µ-law),
/// mono at 8000 samples per second. One thread at a time; the file stays open
/// while the object lives.
class announcementAudio {
public:
    /// Opens `path` and reads its format. Throws unusableAnnouncement for a
    /// folder or any other format, lowlevel_file::file_error when the file
    /// cannot be opened or read.
    explicit announcementAudio(const std::string &path);
    ~announcementAudio();
    announcementAudio(const announcementAudio &) = delete;
    announcementAudio &operator=(const announcementAudio &) = delete;

    /// The next µ-law bytes, up to `out.size()`; 0 at the end.
    std::size_t read(std::span<std::uint8_t> out);

    enum class coding { ulaw, linear16BigEndian, linear16LittleEndian };

private:
    /// Up to `length` bytes at `offset`; throws file_error when reading fails.
    std::size_t readAt(std::int64_t offset, void *buffer, std::size_t length);
    void readAuFormat(std::int64_t fileLength);
    void readWavFormat(std::int64_t fileLength);

    std::string m_path;
    int m_fd = -1;
    coding m_coding = coding::ulaw;
    std::int64_t m_position = 0; ///< of the next audio byte in the file
    std::int64_t m_end = 0; ///< of the audio's end in the file
    std::vector<std::uint8_t> m_samples; ///< raw 16-bit samples being converted
};
