#include "openedFile.h"

#include "baseRecording.h"

#include <cerrno>
#include <stdexcept>
#include <unistd.h>

openedFile::openedFile(lowlevel_file::id path, bool forWriting, bool create)
    : m_handle(std::move(path), true, forWriting && create, !forWriting, forWriting)
{
}

openedFile::~openedFile()
{
    // A reader taken for its lock alone (loading the header): closing the
    // file drops the lock with it, which spares a system call per recording.
    // A stream may still want its descriptor, and an updater flushes first.
    if (!m_updater && m_reader && !m_reader->hasStream())
        m_handle.close();
}

std::istream &openedFile::readStream()
{
    if (m_updater)
        return m_updater->stream();
    if (!m_reader)
        m_reader.emplace(m_handle);
    return m_reader->stream();
}

void openedFile::lockShared()
{
    if (!m_updater && !m_reader)
        m_reader.emplace(m_handle);
}

std::size_t openedFile::readAt(std::int64_t position, void *out, std::size_t length)
{
    // The buffer directly: a stream in a failed state would skip flush().
    if (m_updater)
        m_updater->stream().rdbuf()->pubsync();
    else
        lockShared();
    char *data = static_cast<char *>(out);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n
            = ::pread(m_handle.handle(), data + done, length - done, off_t(position) + off_t(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw lowlevel_file::file_error(errno, "File read failed", m_handle.path(), "pread");
        }
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    return done;
}

fileUpdater &openedFile::updater()
{
    if (!m_updater) {
        m_reader.reset();
        m_updater.emplace(m_handle);
    }
    return *m_updater;
}

void openedFile::release()
{
    if (m_updater)
        m_updater->stream().flush();
    m_reader.reset();
    m_updater.reset();
    m_handle.downgrade(false, false);
}

openedFile &fileSlot::open(bool forWriting)
{
    if (!m_file) {
        try {
            m_file = std::make_shared<openedFile>(lowlevel_file::id(m_path), forWriting, m_createsMissing);
        } catch (const std::system_error &e) {
            if (!m_createsMissing
                && (e.code() == std::errc::no_such_file_or_directory
                    || e.code() == std::errc::not_a_directory))
                throw baseRecording::recordingGone(m_path);
            throw;
        }
    }
    return *m_file;
}

std::iostream &recordingHolder::stream()
{
    if (!m_slot)
        throw std::logic_error("recordingHolder: no file held");
    return m_slot->open(true).updater().stream();
}
