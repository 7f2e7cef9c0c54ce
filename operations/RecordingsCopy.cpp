/*
 * Copies recordings into a folder one at a time by one of three routes: a plain byte copy, a
 * conversion to WAV, or an aggregation run that puts the spoken start time before the audio.
 * RecordingsCopy::run works out each destination, asks the hooks about ones that exist and hands
 * each copy to copyRecording, whose failures go to the failed hook. Every route writes through an
 * OutputFile, so a failed or stopped copy leaves no destination behind.
 */
#include "RecordingsCopy.h"
#include "LocalPath.h"

#include "CopyDestination.h"
#include "CopyROStreamCallback.h"
#include "Interruption.h"
#include "OutputFile.h"
#include "RecordingsAppend.h"
#include "WavWriter.h"
#include "aggregation.h"

#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Copies in 1 MiB blocks and checks for a stop before each one; the last, short read sets
// end-of-file, and gcount() still writes its bytes.
void copyBytes(const std::string &source, const std::string &destination, const std::stop_token &stop)
{
    std::ifstream in(source, std::ios::binary);
    if (!in.is_open())
        throw std::runtime_error("Can't open the source file");
    OutputFile out(destination);
    std::vector<char> block(1 << 20);
    while (in) {
        interruptionPoint(stop);
        in.read(block.data(), std::streamsize(block.size()));
        out.stream().write(block.data(), in.gcount());
    }
    // bad() tells a read error apart from the normal end of file that ended the loop; leaving by a
    // throw drops the unfinished OutputFile.
    if (in.bad())
        throw std::runtime_error("Can't read the source file");
    out.commit();
}

void copyWithTimestamp(const RecordingInfo &recording, const std::string &destination, bool convertToWav,
    const TimestampAudio &audio, const std::stop_token &stop)
{
    aggregationParameters p;
    // With a single entry, timestamping the first call speaks the start time once before the
    // audio, and no end-of-recording marker follows.
    p.timestampCalls = 1;
    p.endOfRecordingCalls = 0;
    p.stockAudioFolder = localpath::toBytes(audio.stockAudioFolder);
    p.organizationFile = localpath::toBytes(audio.organizationFile);
    aggregationEntry entry = aggregationEntryFor(recording);
    // Without notes, the summary that the aggregation builds holds only the start-time line for
    // this call.
    entry.notes.clear();
    p.entries.push_back(entry);
    p.interruption = stop;
    if (convertToWav) {
        p.writeRecordingFile = false;
        p.streamSink = std::make_shared<CopyROStreamCallback>(destination);
    } else {
        p.writeRecordingFile = true;
        p.outputPath = destination;
        // The copy is the same call: it keeps the source's line, time and number.
        p.headerSourcePath = entry.path;
    }
    try {
        runAggregation(p);
    } catch (const aggregationInterrupted &) {
        throw OperationInterrupted {};
    } catch (const std::exception &e) {
        throw TimestampedCopyFailed(e.what());
    }
}

bool destinationExists(const QString &path)
{
    // A status error reads as absent, the same as a not_found type, so no overwrite question is
    // asked.
    std::error_code ec;
    const fs::file_status status = fs::status(localpath::toBytes(path), ec);
    return !ec && status.type() != fs::file_type::not_found;
}

} // namespace

void copyRecording(const RecordingInfo &recording, const QString &destination, bool convertToWav,
    bool addTimestamps, const TimestampAudio &audio, const std::stop_token &stop)
{
    const std::string source = localpath::toBytes(recording.path);
    std::error_code ec;
    if (!fs::exists(source, ec))
        throw std::runtime_error("File not found");
    const std::string target = localpath::toBytes(destination);
    if (addTimestamps)
        copyWithTimestamp(recording, target, convertToWav, audio, stop);
    else if (convertToWav)
        wav::writeRecordingAsWav(source, target, stop);
    else
        copyBytes(source, target, stop);
}

RecordingsCopy::RecordingsCopy(CopySettings settings, TimestampAudio audio, Hooks hooks, std::stop_token stop)
    : m_settings(std::move(settings))
    , m_audio(std::move(audio))
    , m_hooks(std::move(hooks))
    , m_stop(std::move(stop))
{
}

RecordingsCopy::Ending RecordingsCopy::run(const std::vector<RecordingInfoPtr> &recordings)
{
    bool overwriteAll = false;
    bool skipAll = false;
    int handled = 0;
    m_interruptedDestination.clear();
    for (const RecordingInfoPtr &recording : recordings) {
        if (m_stop.stop_requested())
            return Ending::Interrupted;
        const QString destination
            = copyDestinationPath(m_settings.destinationFolder, *recording, m_settings.convertToWav);
        // After NoToAll, each later recording is skipped without asking; after YesToAll, no more
        // questions are asked.
        bool copy = !skipAll;
        if (copy && !overwriteAll && destinationExists(destination)) {
            switch (m_hooks.askOverwrite(destination)) {
            case Answer::Yes:
                break;
            case Answer::YesToAll:
                overwriteAll = true;
                break;
            case Answer::No:
                copy = false;
                break;
            case Answer::NoToAll:
                skipAll = true;
                copy = false;
                break;
            case Answer::Abort:
                return Ending::Aborted;
            }
        }
        try {
            if (copy && !copyOne(*recording, destination))
                return Ending::Stopped;
        } catch (const OperationInterrupted &) {
            m_interruptedDestination = destination;
            return Ending::Interrupted;
        }
        // Skipped recordings and failed ones that the run goes on past count as handled, so the
        // count reaches the list size on completion.
        if (m_hooks.handled)
            m_hooks.handled(++handled);
    }
    return Ending::Completed;
}

bool RecordingsCopy::copyOne(const RecordingInfo &recording, const QString &destination)
{
    Failure failure {recording.path, destination, {}, false};
    try {
        copyRecording(
            recording, destination, m_settings.convertToWav, m_settings.addTimestamps, m_audio, m_stop);
        if (m_hooks.copied)
            m_hooks.copied(recording.path, destination);
        return true;
    } catch (const TimestampedCopyFailed &e) {
        failure.reason = QString::fromStdString(e.what());
        failure.timestamping = true;
    } catch (const std::exception &e) {
        failure.reason = QString::fromStdString(e.what());
    }
    // Unlike copied and handled, failed is called without a check; its answer decides between
    // going on and Ending::Stopped.
    return m_hooks.failed(failure);
}
