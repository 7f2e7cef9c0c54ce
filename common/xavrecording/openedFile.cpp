#include "openedFile.h"

#include <stdexcept>

openedFile::openedFile(const lowlevel_file::id &path, bool mayCreate)
    : m_handle(path, true, mayCreate, false, false)
{
}

std::istream &openedFile::readStream()
{
    if (m_updater)
        return m_updater->stream();
    if (!m_reader)
        m_reader = std::make_unique<fileReader>(m_handle);
    return m_reader->stream();
}

fileUpdater &openedFile::updater()
{
    if (!m_updater) {
        m_reader.reset();
        m_updater = std::make_unique<fileUpdater>(m_handle);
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

openedFile &fileSlot::open(bool mayCreate)
{
    if (!m_file)
        m_file = std::make_shared<openedFile>(m_path, mayCreate);
    return *m_file;
}

std::iostream &recordingHolder::stream()
{
    if (!m_slot)
        throw std::logic_error("recordingHolder: no file held");
    return m_slot->open(true).updater().stream();
}
