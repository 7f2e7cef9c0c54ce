/*
 * Turns a demo plan into a logger tree on disk. Each planned call is written through the recording
 * library, its data offset is read back from the written file, and its catalog entry is collected
 * under its date folder. Only after all files exist is one catalog written per folder. Catalog
 * entries point into the plan, which outlives them inside generateDemoFolder.
 */
#include "DemoFolder.h"

#include "DemoCatalog.h"
#include "g711.h"
#include "xavRecording.h"

#include <fstream>
#include <map>
#include <stdexcept>
#include <utility>

namespace demo {

namespace {

namespace fs = std::filesystem;

CVEKDateTime toCvek(const QDateTime &t)
{
    return {t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
            t.time().second()};
}

std::int64_t readDataOffset(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char word[8] = {};
    in.read(reinterpret_cast<char *>(word), sizeof word);
    // A file shorter than 8 bytes throws.
    if (!in)
        throw std::runtime_error("Can't read back " + path.string());
    // Bytes 4..7 are the big-endian data offset word. Widening the first byte to 64 bits keeps a
    // top byte of 0x80 or more from making the result negative.
    return (std::int64_t{word[4]} << 24) | (word[5] << 16) | (word[6] << 8) | word[7];
}

/// Writes one recording the way the logger does: header first, then the
/// audio; a call in progress keeps its size word at "not known yet".
std::int64_t writeRecording(const fs::path &path, const DemoRecording &r)
{
    const Samples samples = demoAudio(r);
    std::vector<std::uint8_t> codes(samples.size());
    dsp::compressUlaw(samples, codes);

    xavRecording recording(path.string());
    recording.source.channel.set(r.lineName);
    recording.source.startTime.set(toCvek(r.start));
    recording.source.timezone.set(kDemoTimeZone);
    recording.source.hostname.set(kDemoHost);
    recording.source.hostDescription.set(kDemoHostDescription);
    recording.source.loggerModel.set(kDemoModel);
    recording.source.physicalChannel.set(r.physicalChannel);
    recording.internals.recordingSerial.set(r.serial);
    recording.decoding.direction.set(r.direction);
    recording.decoding.number.set(r.number);
    recording.decoding.incomingCID.set(r.cid);
    recording.decoding.cidName.set(r.cidName);
    recording.decoding.outgoingDTMF.set(r.dtmf);
    recording.internals.cidDecoded.set(!r.cid.empty());
    recording.internals.dtmfDecoded.set(!r.dtmf.empty());
    recording.user.notes.set(r.notes);
    recording.file.lastModified.set(
        toCvek(r.start.addSecs(static_cast<qint64>(codes.size()) / kSampleRate)));
    recording.audio.sizeUnknown.set(r.inProgress);
    // The digest is restarted before the audio goes in, and the unchanged flag is set only
    // afterwards and only for finished calls.
    recording.integrity.restartDigest();
    recording.audio.write(0, codes.data(), static_cast<std::int64_t>(codes.size()));
    if (!r.inProgress)
        recording.integrity.unchanged.set(true);
    recording.file.flush();
    // The µ-law byte count becomes the catalog's data size.
    return static_cast<std::int64_t>(codes.size());
}

void requireEmptyRoot(const fs::path &root)
{
    std::error_code error;
    const auto status = fs::status(root, error);
    // A root that does not exist passes and is created later.
    if (!fs::exists(status))
        return;
    if (!fs::is_directory(status))
        throw std::runtime_error(root.string() + " exists and is not a folder");
    if (!fs::is_empty(root, error))
        throw std::runtime_error(root.string() + " is not empty; demo recordings are written into a new or empty "
                                                 "folder only");
}

} // namespace

DemoSummary generateDemoFolder(const fs::path &root, const DemoOptions &options)
{
    requireEmptyRoot(root);
    // Planning comes before any folder is created, so a failing plan leaves nothing on disk.
    const auto plan = planDemo(options);
    fs::create_directories(root);

    DemoSummary summary;
    // Keyed by date folder, so each folder gets exactly one catalog listing all its recordings, in
    // plan order.
    std::map<fs::path, std::vector<CatalogEntry>> catalogs;
    for (const auto &r : plan) {
        const fs::path folder = root / r.lineName / r.dateFolder;
        fs::create_directories(folder);
        const fs::path file = folder / r.fileName;
        // The data offset is known only after the library has written the header, so it is filled
        // in by reading the file back.
        CatalogEntry entry{&r, 0, writeRecording(file, r)};
        entry.dataOffset = readDataOffset(file);
        catalogs[folder].push_back(entry);
        ++summary.recordings;
        // The bool adds 1 for each call still in progress.
        summary.inProgress += r.inProgress;
    }
    for (const auto &[folder, entries] : catalogs) {
        writeCatalog(QString::fromStdString((folder / kDemoCatalogName).string()), entries);
        ++summary.catalogs;
    }
    return summary;
}

} // namespace demo
