#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

/// What a folder scan knows about files that are being written (recordings,
/// and the catalogs a catalog scan reads the same way). A logger
/// creates a recording before it writes the header, so a file read while
/// shorter than its header is read again when it is written to. Reads of one
/// file never overlap (the walk and the monitor may both reach it), so the
/// record reported last for a path always comes from the latest read.
/// Thread-safe.
class LiveRecordingFiles {
public:
    /// A claim on reading one file: while it lives, no other claim on the
    /// same path exists. Waits for an earlier claim to end.
    class Read {
    public:
        Read(LiveRecordingFiles &files, std::string path);
        ~Read();
        Read(const Read &) = delete;
        Read &operator=(const Read &) = delete;

        /// Says whether this read finds the header still missing; such a
        /// file is read again on its next write.
        void setHeaderMissing(bool missing);
        /// Says whether this read finds the recording in progress, and the
        /// file's size measured before it; see wantsLiveRead.
        void setInProgress(bool inProgress, std::int64_t size);

    private:
        LiveRecordingFiles &m_files;
        const std::string m_path;
    };

    /// Whether a write to `path` calls for reading it again: the last read
    /// found no header, or a read is under way and may have missed the write.
    bool wantsReadAfterWrite(const std::string &path) const;
    /// Whether a write that leaves `path` at `size` bytes calls for reading a
    /// recording that was in progress again: a write that keeps the size of
    /// the write before (the logger rewrites its header when it finishes, or
    /// closes the file) at once; growth at most once per kLiveReadInterval,
    /// so a growing file costs one read a second.
    bool wantsLiveRead(const std::string &path, std::int64_t size, std::chrono::steady_clock::time_point now);
    static constexpr std::chrono::milliseconds kLiveReadInterval { 1000 };
    /// Whether a write reported for `path` calls for reading it again: a
    /// read may have missed it (wantsReadAfterWrite), or the file at its
    /// size now is due (wantsLiveRead).
    bool wantsReadOnWrite(const std::string &path);
    /// The file is gone, or the folder with every file below it.
    void forget(const std::string &path);
    /// Forgets every file; only while no claim exists.
    void clear();

private:
    mutable std::mutex m_lock;
    std::condition_variable m_readEnded;
    std::unordered_set<std::string> m_reading;
    std::unordered_set<std::string> m_headerMissing;
    struct InProgress {
        std::int64_t size = -1; ///< at the last write seen, or the last read
        std::chrono::steady_clock::time_point read;
    };
    std::unordered_map<std::string, InProgress> m_inProgress;
};
