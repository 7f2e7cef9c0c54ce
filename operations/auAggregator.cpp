/*
 * Joins µ-law audio into one output. auAggregator reads recordings, announcements, stock clips and
 * silence and hands blocks of bytes to one of two implementations. recfileImplementation writes
 * into a temporary recording beside the output. On finish it copies header fields into it (for a
 * copy of the same call, also its tag and extended entries) and moves it into place; destroyed
 * unfinished, it deletes the temporary. streamImplementation forwards every call to a
 * streamCallback. After finish() the aggregator drops its implementation, so later appends throw
 * logic_error, and gain goes through 256-entry lookup tables cached per gain value.
 */
#include "auAggregator.h"

#include "announcementAudio.h"
#include "auExtended.h"
#include "finishedOutput.h"
#include "g711.h"
#include "stockClips.h"
#include "xavRecording.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Block size used for reading recordings and announcements and for runs of silence.
constexpr std::size_t kBlockSize = 16384;
constexpr std::uint8_t kSilence = 0xFF;

template <class T> void copyProp(prop<T> &to, const prop<T> &from)
{
    to.set(from.get());
}

/// The fields an aggregated recording takes over from its header source:
/// where and how it was recorded, never its notes, entries or signature.
void copyHeaderFields(xavRecording &to, xavRecording &from)
{
    copyProp(to.source.loggerModel, from.source.loggerModel);
    copyProp(to.source.startTime, from.source.startTime);
    copyProp(to.source.hostname, from.source.hostname);
    copyProp(to.source.hostDescription, from.source.hostDescription);
    copyProp(to.source.timezone, from.source.timezone);
    copyProp(to.source.channel, from.source.channel);
    copyProp(to.source.physicalChannel, from.source.physicalChannel);
    copyProp(to.source.codec, from.source.codec);
    copyProp(to.source.switchType, from.source.switchType);
    copyProp(to.source.timeout, from.source.timeout);
    copyProp(to.source.resolution, from.source.resolution);
    copyProp(to.decoding.direction, from.decoding.direction);
    copyProp(to.decoding.number, from.decoding.number);
    copyProp(to.addressLookup.address, from.addressLookup.address);
    copyProp(to.user.timestamped, from.user.timestamped);
    copyProp(to.user.important, from.user.important);
    copyProp(to.internals.filename, from.internals.filename);
    copyProp(to.internals.alc, from.internals.alc);
    copyProp(to.internals.esf, from.internals.esf);
    copyProp(to.internals.framing, from.internals.framing);
    copyProp(to.internals.recordingSerial, from.internals.recordingSerial);
    copyProp(to.internals.dtmfDecoded, from.internals.dtmfDecoded);
    copyProp(to.internals.cidDecoded, from.internals.cidDecoded);
}

/// What a copy of the same call keeps besides: the format tag and every
/// extended entry (notes, caller ID, name, DTMF, lookups, entries of other
/// programs), but not the digest, which was taken of the source's audio.
void copyCallIdentity(xavRecording &to, xavRecording &from)
{
    copyProp(to.internals.signature, from.internals.signature);
    for (const std::string &key : from.internals.extendedEntries.keys()) {
        if (key != au::xavex::integrityDiscriminator::key)
            to.internals.extendedEntries.set(key, from.internals.extendedEntries.get(key));
    }
}

bool fileMissing(const std::string &path)
{
    std::error_code ec;
    // An error while checking counts as missing, so the caller reports aggregationFileMissing
    // instead of failing later on open.
    return !fs::exists(path, ec) || ec;
}

} // namespace

// ---- implementations

auAggregator::implementation::implementation(std::string stockAudioFolder)
    : m_stockAudioFolder(std::move(stockAudioFolder))
{
}

class auAggregator::recfileImplementation final : public auAggregator::implementation {
public:
    // Members initialize in declaration order, so m_sameCall is set before m_headerSourcePath
    // reads it and before `headerSourcePath` is moved from; without a header source, finish()
    // reads the recording already at the output path.
    recfileImplementation(std::string outputPath, const std::string &stockAudioFolder, std::string headerSourcePath,
        std::string notes)
        : implementation(stockAudioFolder)
        , m_outputPath(std::move(outputPath))
        , m_tempPath(finishedOutput::temporaryPath(m_outputPath).string())
        , m_sameCall(!headerSourcePath.empty())
        , m_headerSourcePath(m_sameCall ? std::move(headerSourcePath) : m_outputPath)
        , m_notes(std::move(notes))
    {
        // A leftover of an earlier run would lend its audio and entries to this one.
        fs::remove(m_tempPath);
        // fs::remove is called here without an error code, so a leftover that cannot be removed
        // throws and stops the run before anything is written.
        m_temp = std::make_unique<xavRecording>(m_tempPath);
    }

    ~recfileImplementation() override
    {
        // After finish() the temporary has already become the output and must stay.
        if (m_finished)
            return;
        // Unfinished: no half-written output stays behind.
        m_holder.reset();
        m_temp.reset();
        std::error_code ec;
        fs::remove(m_tempPath, ec);
    }

    void append(std::span<const std::uint8_t> bytes) override
    {
        if (bytes.empty())
            return;
        // Opened on the first non-empty append, then kept; m_written is the next write offset, so
        // audio lands contiguously from offset 0.
        if (!m_holder.valid()) // one open file and lock for the whole run
            m_holder = m_temp->file.openForUpdate();
        m_temp->audio.write(m_written, bytes.data(), std::int64_t(bytes.size()));
        m_written += std::int64_t(bytes.size());
    }

    void appendSilence(double seconds) override
    {
        // This test refuses zero, negative and NaN durations alike.
        if (!(seconds > 0))
            return;
        // One µ-law byte per sample, truncated: at 8000 Hz, 2.5 seconds give 20000 bytes, appended
        // as 16384 and then 3616.
        auto remaining = static_cast<std::uint64_t>(double(m_temp->audio.sampleRate.get()) * seconds);
        const std::vector<std::uint8_t> quiet(kBlockSize, kSilence);
        while (remaining > 0) {
            const std::size_t n = std::size_t(std::min<std::uint64_t>(remaining, quiet.size()));
            append(std::span(quiet).first(n));
            remaining -= n;
        }
    }

    void finish() override
    {
        {
            // The header source lives only in this scope, so it is closed before the temporary is
            // moved, which matters when it is the output path being replaced.
            xavRecording headerSource(m_headerSourcePath);
            copyHeaderFields(*m_temp, headerSource);
            if (m_sameCall)
                copyCallIdentity(*m_temp, headerSource);
        }
        // copyHeaderFields never copies notes; a copy of the same call gets its notes from the
        // copied extended entries instead.
        if (!m_sameCall)
            m_temp->user.notes.set(m_notes);
        // Flushing and releasing the holder and the recording before the move makes the moved file
        // complete and closed.
        m_temp->file.flush();
        m_holder.reset();
        m_temp.reset();
        finishedOutput::moveIntoPlace(m_tempPath, m_outputPath);
        // Set only after the move succeeds; if moveIntoPlace throws, the destructor still removes
        // the temporary.
        m_finished = true;
    }

private:
    std::string m_outputPath;
    std::string m_tempPath;
    /// The output is a copy of the header source's call, not a new recording.
    bool m_sameCall;
    std::string m_headerSourcePath;
    std::string m_notes;
    std::unique_ptr<xavRecording> m_temp;
    recordingHolder m_holder;
    std::int64_t m_written = 0;
    bool m_finished = false;
};

class auAggregator::streamImplementation final : public auAggregator::implementation {
public:
    streamImplementation(std::shared_ptr<streamCallback> sink, const std::string &stockAudioFolder)
        : implementation(stockAudioFolder)
        , m_sink(std::move(sink))
    {
        // Refusing a null sink here means the forwarding methods never need to check it.
        if (!m_sink)
            throw std::invalid_argument("aggregation to a stream without a sink");
    }

    void append(std::span<const std::uint8_t> bytes) override { m_sink->block(bytes); }
    void appendSilence(double seconds) override { m_sink->silence(seconds); }
    void finish() override { m_sink->finish(); }

private:
    std::shared_ptr<streamCallback> m_sink;
};

// ---- the aggregator

std::unique_ptr<auAggregator> auAggregator::toRecordingFile(const std::string &outputPath,
    const std::string &stockAudioFolder, const std::string &headerSourcePath, const std::string &notes)
{
    return std::make_unique<auAggregator>(
        std::make_unique<recfileImplementation>(outputPath, stockAudioFolder, headerSourcePath, notes));
}

std::unique_ptr<auAggregator> auAggregator::toStream(
    std::shared_ptr<streamCallback> sink, const std::string &stockAudioFolder)
{
    return std::make_unique<auAggregator>(std::make_unique<streamImplementation>(std::move(sink), stockAudioFolder));
}

auAggregator::auAggregator(std::unique_ptr<implementation> impl)
    : m_impl(std::move(impl))
{
}

auAggregator::~auAggregator() = default;

// The missing file is reported before the finished state is checked.
void auAggregator::requireAppendable(const std::string &path) const
{
    if (fileMissing(path))
        throw aggregationFileMissing(path);
    if (!m_impl)
        throw std::logic_error("aggregation appended to after it finished");
}

void auAggregator::appendFile(const std::string &path, bool applyGain, float gain)
{
    // An empty path returns before any check, even after finish().
    if (path.empty())
        return;
    requireAppendable(path);
    // std::map never moves its elements, so this pointer stays valid when later gains add tables.
    const std::array<std::uint8_t, 256> *table = applyGain ? &gainTable(gain) : nullptr;
    xavRecording recording(path);
    std::vector<std::uint8_t> block(kBlockSize);
    for (std::int64_t offset = 0;;) {
        // Called before every read, the first and the final empty one included, so a stop can end
        // the run between any two blocks.
        if (m_interruptionPoint)
            m_interruptionPoint();
        const std::int64_t got = recording.audio.read(offset, block.data(), std::int64_t(block.size()));
        if (got <= 0)
            break;
        const auto bytes = std::span(block).first(std::size_t(got));
        // Gain is applied in place on the block before it is handed on.
        if (table) {
            for (std::uint8_t &b : bytes)
                b = (*table)[b];
        }
        m_impl->append(bytes);
        offset += got;
    }
}

void auAggregator::setInterruptionPoint(std::function<void()> interruptionPoint)
{
    m_interruptionPoint = std::move(interruptionPoint);
}

std::string auAggregator::clipPath(const std::string &name) const
{
    // After finish() the folder is empty, leaving a bare name; with folder "clips", the name
    // "five" gives "clips/five.au".
    return (fs::path(m_impl ? m_impl->stockAudioFolder() : std::string()) / (name + ".au")).string();
}

void auAggregator::appendAnnouncement(const std::string &path)
{
    if (path.empty())
        return;
    requireAppendable(path);
    // The announcement closes its file when it leaves scope, also when an append throws.
    announcementAudio announcement(path);
    std::vector<std::uint8_t> block(kBlockSize);
    while (const std::size_t got = announcement.read(block))
        m_impl->append(std::span(block).first(got));
}

void auAggregator::appendClip(const std::string &name)
{
    appendAnnouncement(clipPath(name));
}

void auAggregator::sayYear(int year)
{
    // A missing clip throws in mid-sequence; the clips before it have already been appended.
    for (const std::string &name : stockClips::year(year))
        appendClip(name);
}

void auAggregator::sayMonth(int month)
{
    for (const std::string &name : stockClips::month(month))
        appendClip(name);
}

void auAggregator::sayNumber(int number)
{
    for (const std::string &name : stockClips::number(number))
        appendClip(name);
}

void auAggregator::appendEndOfRecording()
{
    appendClip(stockClips::kEndOfRecording);
}

void auAggregator::appendSilence(double seconds)
{
    // With no path to check, only the finished state is tested.
    if (!m_impl)
        throw std::logic_error("aggregation appended to after it finished");
    m_impl->appendSilence(seconds);
}

void auAggregator::finish()
{
    // A second finish() does nothing.
    if (!m_impl)
        return;
    m_impl->finish();
    // Released only after finish() returns; if it throws, the implementation stays and is
    // destroyed unfinished with the aggregator.
    m_impl.reset();
}

const std::array<std::uint8_t, 256> &auAggregator::gainTable(float gain)
{
    // Keyed by the exact float, so 0.5f and 0.5000001f get separate tables.
    auto found = m_gainTables.find(gain);
    if (found == m_gainTables.end())
        found = m_gainTables.emplace(gain, ulawGainTable(gain)).first;
    return found->second;
}

std::array<std::uint8_t, 256> ulawGainTable(float gain)
{
    std::array<std::uint8_t, 256> table {};
    for (std::size_t v = 0; v < table.size(); ++v) {
        // Each possible µ-law byte is expanded to its linear sample and scaled; gain 2 turns a
        // sample of 1000 into 2000 before it is encoded back.
        const float scaled = float(dsp::ulawToLinear(std::uint8_t(v))) * gain;
        // Clip before converting: an infinite or huge gain must not overflow.
        const float clipped = std::isnan(scaled) ? 0.0f : std::clamp(scaled, -32635.0f, 32635.0f);
        // std::trunc rounds toward zero: 100.9 becomes 100, and -100.9 becomes -100.
        const std::uint8_t code = dsp::linearToUlaw(static_cast<std::int16_t>(std::trunc(clipped)));
        table[v] = code == 0x00 ? 0x02 : code;
    }
    return table;
}
