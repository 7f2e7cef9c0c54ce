/*
 * Opens the INI file through the locked-file layer with a reader or an updater stream, depending
 * on the mode. It loads and saves the snapshot through whichever stream exists.
 */
#include "ConfigFile.h"

#include "fileReader.h"
#include "fileUpdater.h"
#include "handle_lock.h"

#include <chrono>
#include <stdexcept>

C_ConfigFile::C_ConfigFile(const std::filesystem::path &path, int mode, bool waitForLock, bool skipLoad)
{
    if (mode != ModeRead && mode != ModeReadWrite)
        throw std::invalid_argument("C_ConfigFile: unknown open mode " + std::to_string(mode));
    const bool writable = mode == ModeReadWrite;
    const lowlevel_file::timeout_t timeout
        = waitForLock ? lowlevel_file::timeout_t() : lowlevel_file::timeout_t(std::chrono::milliseconds(0));

    // Exactly one of m_reader and m_updater is set, and load and save choose by testing m_updater.
    m_handle = std::make_unique<lowlevel_file::handle_lock>(path, true, writable, true, writable, timeout);
    if (writable)
        m_updater = std::make_unique<fileUpdater>(*m_handle, timeout);
    else
        m_reader = std::make_unique<fileReader>(*m_handle, timeout);
    if (!skipLoad)
        load();
}

// Members go in reverse order: the streams and their locks before the handle.
C_ConfigFile::~C_ConfigFile() = default;

void C_ConfigFile::load()
{
    std::istream &in = m_updater ? static_cast<std::istream &>(m_updater->stream()) : m_reader->stream();
    // A previous read left the stream at its end with eof set; clearing and rewinding lets load
    // run again.
    in.clear();
    in.seekg(0);
    read(in);
}

void C_ConfigFile::save()
{
    if (!m_updater)
        throw std::logic_error(
            "C_ConfigFile::save: " + m_handle->path().string() + " is open for reading only");
    std::iostream &out = m_updater->stream();
    const std::string contents = text();
    out.clear();
    out.seekp(0);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    // Truncation drops the tail of a longer old file: 100 bytes overwritten by 80 would otherwise
    // keep their last 20.
    m_updater->truncate();
}
