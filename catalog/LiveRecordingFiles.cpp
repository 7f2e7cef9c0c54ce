/*
 * One mutex guards the paths being read, the paths whose header was missing, and in-progress
 * recordings with their size and read time. Read is a scoped claim: its constructor blocks on
 * m_readEnded until no claim holds the path, and its destructor frees the path and wakes waiters.
 * While held, the claim records what the read found. The wants queries decide, for each reported
 * write, whether to read a file again; forget and clear drop entries.
 */
#include "LiveRecordingFiles.h"

#include <utility>

#include <sys/stat.h>

LiveRecordingFiles::Read::Read(LiveRecordingFiles &files, std::string path)
    : m_files(files)
    , m_path(std::move(path))
{
    std::unique_lock lock(m_files.m_lock);
    // A second reader of a path waits instead of failing, then reads after the first.
    m_files.m_readEnded.wait(lock, [this] { return !m_files.m_reading.contains(m_path); });
    m_files.m_reading.insert(m_path);
}

LiveRecordingFiles::Read::~Read()
{
    {
        std::lock_guard lock(m_files.m_lock);
        m_files.m_reading.erase(m_path);
    }
    // All waiters are woken because waiters for different paths share one condition variable.
    m_files.m_readEnded.notify_all();
}

void LiveRecordingFiles::Read::setHeaderMissing(bool missing)
{
    std::lock_guard lock(m_files.m_lock);
    if (missing)
        m_files.m_headerMissing.insert(m_path);
    else
        m_files.m_headerMissing.erase(m_path);
}

void LiveRecordingFiles::Read::setInProgress(bool inProgress, std::int64_t size)
{
    std::lock_guard lock(m_files.m_lock);
    if (inProgress)
        m_files.m_inProgress[m_path] = InProgress { size, std::chrono::steady_clock::now() };
    else
        m_files.m_inProgress.erase(m_path);
}

bool LiveRecordingFiles::wantsLiveRead(
    const std::string &path, std::int64_t size, std::chrono::steady_clock::time_point now)
{
    std::lock_guard lock(m_lock);
    const auto found = m_inProgress.find(path);
    if (found == m_inProgress.end())
        return false;
    // An unchanged size reads at once.
    if (size == found->second.size)
        return true;
    // The size is stored even when declined. Example: read at 0 s with 100 bytes; a write at 0.4 s
    // to 200 gives false; at 1.2 s to 300 gives true; another write at 300 gives true.
    found->second.size = size;
    return now - found->second.read >= kLiveReadInterval;
}

bool LiveRecordingFiles::wantsReadOnWrite(const std::string &path)
{
    if (wantsReadAfterWrite(path))
        return true;
    struct stat st { };
    // A failed stat, such as for a vanished file, gives false.
    return ::stat(path.c_str(), &st) == 0 && wantsLiveRead(path, st.st_size, std::chrono::steady_clock::now());
}

bool LiveRecordingFiles::wantsReadAfterWrite(const std::string &path) const
{
    std::lock_guard lock(m_lock);
    return m_headerMissing.contains(path) || m_reading.contains(path);
}

void LiveRecordingFiles::forget(const std::string &path)
{
    // A folder that went takes what was known below it along; only files
    // being written are known, so there are few to look at.
    const auto gone = [&path](const std::string &known) {
        // Example: path "/rec/a" matches "/rec/a" and "/rec/a/x.wav" but not "/rec/ab".
        return known.size() >= path.size() && known.compare(0, path.size(), path) == 0
            && (known.size() == path.size() || known[path.size()] == '/');
    };
    std::lock_guard lock(m_lock);
    std::erase_if(m_headerMissing, gone);
    // m_reading is left alone, so live claims stay valid.
    std::erase_if(m_inProgress, [&gone](const auto &entry) { return gone(entry.first); });
}

void LiveRecordingFiles::clear()
{
    std::lock_guard lock(m_lock);
    m_headerMissing.clear();
    m_inProgress.clear();
}
