#pragma once

#include "fileReader.h"
#include "fileUpdater.h"
#include "handle_lock.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

/// One open recording file: a handle plus at most one reader (shared lock) or
/// one updater (exclusive lock) on it.
class openedFile {
public:
    /// Opens an existing file for reading, or for writing (created if it is
    /// missing and `create` is set): the handle gets the access its first lock
    /// needs at once, which spares a re-open. Nobody else sees the difference:
    /// the file is locked before it is read or written, and release() drops
    /// the access again.
    openedFile(lowlevel_file::id path, bool forWriting, bool create = true);
    ~openedFile();
    openedFile(const openedFile &) = delete;
    openedFile &operator=(const openedFile &) = delete;

    /// A stream to read from: the updater's if there is one, else a reader's.
    std::istream &readStream();
    /// Takes a reader's shared lock unless the updater holds the exclusive one.
    void lockShared();
    /// Reads up to `length` bytes at `position` under the updater's lock (after
    /// writing out what its stream holds) or a reader's; the streams' positions
    /// do not move. Returns how many bytes the file had there. Throws
    /// lowlevel_file::file_error ("File read failed", "pread").
    std::size_t readAt(std::int64_t position, void *out, std::size_t length);
    /// The updater; a reader is dropped (releasing its shared lock) first.
    fileUpdater &updater();
    /// Drops reader and updater, releasing their locks, and lowers the handle
    /// to no data access so that other programs may delete or rename the file.
    void release();

    lowlevel_file::handle_lock &handle() { return m_handle; }

private:
    lowlevel_file::handle_lock m_handle;
    std::optional<fileReader> m_reader;
    std::optional<fileUpdater> m_updater;
};

/// The shared place where a recording keeps its open file. Every holder of
/// the slot keeps the file open; the recording may empty it (closing the
/// file) while holders remain, and the next user opens the file again.
class fileSlot {
public:
    /// `createsMissing` false: opening for writing never creates the file.
    explicit fileSlot(std::string path, bool createsMissing = true)
        : m_path(std::move(path))
        , m_createsMissing(createsMissing)
    {
    }

    /// The open file, opened now if the slot is empty: `forWriting` creates a
    /// missing file if the slot may, else throws baseRecording::recordingGone.
    openedFile &open(bool forWriting);
    /// The open file, or none.
    std::shared_ptr<openedFile> current() const { return m_file; }
    void close() { m_file.reset(); }

private:
    std::string m_path;
    bool m_createsMissing = true;
    std::shared_ptr<openedFile> m_file;
};

/// Keeps a recording's file open and exclusively locked across several
/// operations (returned by `file.openForUpdate()`). Cheap to copy; the file
/// closes when the last holder and the recording's own operations let go.
/// Not thread-safe, like the recording it came from.
class recordingHolder {
public:
    recordingHolder() = default;
    explicit recordingHolder(std::shared_ptr<fileSlot> slot)
        : m_slot(std::move(slot))
    {
    }

    /// A read-write stream over the whole file under the exclusive lock,
    /// re-taken if a flush released it meanwhile. Valid until the next call
    /// into the recording.
    std::iostream &stream();
    bool valid() const { return m_slot != nullptr; }
    void reset() { m_slot.reset(); }

private:
    std::shared_ptr<fileSlot> m_slot;
};
