/*
 * Reads announcement and stock-clip audio from Sun .au or WAV files and hands it out as 8 kHz mono
 * µ-law bytes. The constructor opens the file without blocking, refuses anything but a regular
 * file, looks at the first 12 bytes and passes on to readAuFormat or readWavFormat. Each of these
 * accepts only 8000 Hz mono µ-law or 16-bit linear audio and sets the coding and the byte range
 * from m_position to m_end that the audio fills. read() then walks that range with positioned
 * reads: it copies µ-law bytes as they are and converts 16-bit samples, in their file's byte
 * order, to µ-law. A refused file throws unusableAnnouncement, whose text names the format and
 * layout it found.
 */
#include "announcementAudio.h"

#include "auFormat.h"
#include "file_error.h"
#include "g711.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The only rate accepted; nothing here resamples, so any other rate is refused rather than played
// at the wrong speed.
constexpr std::uint32_t kRate = 8000;
constexpr std::uint32_t kAuUlaw = 1;
constexpr std::uint32_t kAuLinear16 = 3;
constexpr std::uint16_t kWavPcm = 1;
constexpr std::uint16_t kWavUlaw = 7;
constexpr std::uint16_t kWavExtensible = 0xFFFE;
constexpr const char *kWanted
    = "; announcements and stock clips must be 8000 Hz mono, µ-law or 16-bit linear PCM";

// Little-endian 16-bit value from two bytes; `p` must have two readable bytes.
std::uint16_t le16(const std::uint8_t *p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}

std::string auEncodingName(std::uint32_t encoding)
{
    switch (encoding) {
    case 1:
        return "8-bit µ-law";
    case 2:
        return "8-bit linear PCM";
    case 3:
        return "16-bit linear PCM";
    case 4:
        return "24-bit linear PCM";
    case 5:
        return "32-bit linear PCM";
    case 6:
        return "32-bit float";
    case 7:
        return "64-bit float";
    case 27:
        return "8-bit A-law";
    default:
        return "encoding " + std::to_string(encoding);
    }
}

std::string wavFormatName(std::uint16_t format, std::uint16_t bits)
{
    switch (format) {
    case kWavPcm:
        return std::to_string(bits) + "-bit PCM";
    case 3:
        return std::to_string(bits) + "-bit float";
    case 6:
        return "A-law";
    case kWavUlaw:
        return std::to_string(bits) + "-bit µ-law";
    default:
        return "format " + std::to_string(format);
    }
}

// For example layout(44100, 2) gives "44100 Hz, 2 channels" and layout(8000, 1) gives "8000 Hz, 1
// channel".
std::string layout(std::uint32_t rate, std::uint32_t channels)
{
    return std::to_string(rate) + " Hz, " + std::to_string(channels)
        + (channels == 1 ? " channel" : " channels");
}

} // namespace

unusableAnnouncement::unusableAnnouncement(const std::string &path, const std::string &reason)
    : std::runtime_error(path + ": " + reason)
{
}

announcementAudio::announcementAudio(const std::string &path)
    : m_path(path)
{
    // Non-blocking, so that a named pipe cannot hold the run; it is refused below.
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // A failed open throws here, before the try, so there is no descriptor to close.
    if (m_fd < 0)
        lowlevel_file::throwOpenFailed(errno, path, "open");
    // A constructor that throws never runs the destructor, so the catch below closes the
    // descriptor itself and then rethrows the original error unchanged.
    try {
        struct stat st { };
        if (::fstat(m_fd, &st) != 0)
            throw lowlevel_file::file_error(errno, lowlevel_file::kOpenFailed, path, "fstat");
        if (S_ISDIR(st.st_mode))
            throw unusableAnnouncement(path, "a folder, not an audio file");
        // Pipes, devices and sockets end here; the non-blocking open only ensured that open()
        // returned.
        if (!S_ISREG(st.st_mode))
            throw unusableAnnouncement(path, "not a regular file");

        std::array<std::uint8_t, 12> start {};
        // A short file gives fewer bytes: the .au test needs only the 4 magic bytes, the WAV test
        // all 12 ("RIFF", a size, "WAVE").
        const std::size_t got = readAt(0, start.data(), start.size());
        if (got >= 4 && au::hasMagic(start.data()))
            readAuFormat(st.st_size);
        else if (got == start.size() && std::memcmp(start.data(), "RIFF", 4) == 0
            && std::memcmp(start.data() + 8, "WAVE", 4) == 0)
            readWavFormat(st.st_size);
        else
            throw unusableAnnouncement(path, "not a Sun .au or WAV file");
    } catch (...) {
        ::close(m_fd);
        throw;
    }
}

announcementAudio::~announcementAudio()
{
    ::close(m_fd);
}

void announcementAudio::readAuFormat(std::int64_t fileLength)
{
    au::headerBuffer header {};
    readAt(0, header.data(), header.size());
    const au::auWords words = au::decodeWords(header, fileLength);
    if (words.sampleRate != kRate || words.numChannels != 1
        || (words.sampleEncoding != kAuUlaw && words.sampleEncoding != kAuLinear16))
        throw unusableAnnouncement(m_path,
            "Sun .au, " + auEncodingName(words.sampleEncoding) + ", "
                + layout(words.sampleRate, words.numChannels) + kWanted);
    // Linear .au audio is big-endian, WAV audio little-endian; read() swaps by this tag.
    m_coding = words.sampleEncoding == kAuUlaw ? coding::ulaw : coding::linear16BigEndian;
    m_position = words.dataOffset;
    m_end = words.dataOffset + words.dataSize;
}

void announcementAudio::readWavFormat(std::int64_t fileLength)
{
    bool haveFormat = false;
    std::uint16_t format = 0;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t bits = 0;
    // Chunks start after the 12-byte RIFF header; each has an 8-byte head (a four-letter id and a
    // little-endian 32-bit size) followed by its body, and the scan stops when no whole head fits.
    for (std::int64_t chunk = 12; chunk + 8 <= fileLength;) {
        std::array<std::uint8_t, 8> head {};
        readAt(chunk, head.data(), head.size());
        const std::int64_t size = std::int64_t(au::getLE32(head.data() + 4));
        const std::int64_t body = chunk + 8;
        if (std::memcmp(head.data(), "fmt ", 4) == 0) {
            // 26 bytes cover the basic 16-byte format body plus the extensible fields up to the
            // first two bytes of the sub-format, at offset 24.
            std::array<std::uint8_t, 26> fmt {};
            // A format chunk shorter than 16 bytes ends the scan, which leads to the "without
            // audio" error.
            if (size < 16 || readAt(body, fmt.data(), std::size_t(std::min<std::int64_t>(size, 26))) < 16)
                break;
            format = le16(fmt.data());
            channels = le16(fmt.data() + 2);
            rate = au::getLE32(fmt.data() + 4);
            bits = le16(fmt.data() + 14);
            // The extensible form names the format in the first bytes of its sub-format.
            if (format == kWavExtensible && size >= 26)
                format = le16(fmt.data() + 24);
            haveFormat = true;
        } else if (std::memcmp(head.data(), "data", 4) == 0 && haveFormat) {
            const bool pcm16 = format == kWavPcm && bits == 16;
            const bool ulaw = format == kWavUlaw && bits == 8;
            // For example, 16-bit PCM stereo at 44100 Hz is refused with "WAV, 16-bit PCM, 44100
            // Hz, 2 channels" and the wanted-format text.
            if (rate != kRate || channels != 1 || !(pcm16 || ulaw))
                throw unusableAnnouncement(
                    m_path, "WAV, " + wavFormatName(format, bits) + ", " + layout(rate, channels) + kWanted);
            m_coding = pcm16 ? coding::linear16LittleEndian : coding::ulaw;
            m_position = body;
            // A writer that streamed the file may have left the length open (0xFFFFFFFF).
            m_end = std::min(body + size, fileLength);
            return;
        }
        // Odd-sized chunks are followed by one pad byte: a chunk at 12 with size 5 puts the next
        // head at 12 + 8 + 5 + 1 = 26.
        chunk = body + size + (size & 1);
    }
    throw unusableAnnouncement(m_path, "WAV without audio in a known form");
}

// Loops because pread may return fewer bytes than asked and retries on EINTR, so a result below
// `length` means only that the file ended.
std::size_t announcementAudio::readAt(std::int64_t offset, void *buffer, std::size_t length)
{
    auto *to = static_cast<std::uint8_t *>(buffer);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(m_fd, to + done, length - done, off_t(offset) + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw lowlevel_file::file_error(errno, "File read failed", m_path, "pread");
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    return done;
}

std::size_t announcementAudio::read(std::span<std::uint8_t> out)
{
    // The clamp keeps a position past the end from giving a negative count.
    const std::int64_t left = std::max<std::int64_t>(m_end - m_position, 0);
    if (m_coding == coding::ulaw) {
        const std::size_t got = readAt(
            m_position, out.data(), std::size_t(std::min<std::int64_t>(left, std::int64_t(out.size()))));
        m_position += std::int64_t(got);
        return got;
    }
    // Each output byte takes two input bytes, so at most left / 2 samples are read: 10 bytes left
    // and a 16384-byte buffer give 5 samples, and an odd trailing byte is never read.
    const std::size_t samples = std::size_t(std::min<std::int64_t>(left / 2, std::int64_t(out.size())));
    m_samples.resize(samples * 2);
    // The division drops a half sample that a short read might leave.
    const std::size_t got = readAt(m_position, m_samples.data(), m_samples.size()) / 2;
    const bool bigEndian = m_coding == coding::linear16BigEndian;
    for (std::size_t i = 0; i < got; ++i) {
        const std::uint8_t *p = m_samples.data() + 2 * i;
        // The cast reads the assembled 16 bits as a signed sample.
        const auto sample = std::int16_t(bigEndian ? (p[0] << 8) | p[1] : (p[1] << 8) | p[0]);
        out[i] = dsp::linearToUlaw(sample);
    }
    m_position += std::int64_t(got * 2);
    return got;
}
