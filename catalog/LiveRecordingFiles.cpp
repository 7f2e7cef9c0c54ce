#include "LiveRecordingFiles.h"

#include <utility>

LiveRecordingFiles::Read::Read(LiveRecordingFiles &files, std::string path)
    : m_files(files)
    , m_path(std::move(path))
{
    std::unique_lock lock(m_files.m_lock);
    m_files.m_readEnded.wait(lock, [this] { return !m_files.m_reading.contains(m_path); });
    m_files.m_reading.insert(m_path);
}

LiveRecordingFiles::Read::~Read()
{
    {
        std::lock_guard lock(m_files.m_lock);
        m_files.m_reading.erase(m_path);
    }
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

bool LiveRecordingFiles::wantsReadAfterWrite(const std::string &path) const
{
    std::lock_guard lock(m_lock);
    return m_headerMissing.contains(path) || m_reading.contains(path);
}

void LiveRecordingFiles::forget(const std::string &path)
{
    std::lock_guard lock(m_lock);
    m_headerMissing.erase(path);
}

void LiveRecordingFiles::clear()
{
    std::lock_guard lock(m_lock);
    m_headerMissing.clear();
}
