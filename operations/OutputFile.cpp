/*
 * Writes a file under a temporary name and renames it over its own name only in commit(); if the
 * object ends any earlier, the temporary is removed.
 */
#include "OutputFile.h"

#include "finishedOutput.h"

#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

OutputFile::OutputFile(fs::path path)
    : m_path(std::move(path))
    , m_temp(finishedOutput::temporaryPath(m_path))
{
    m_stream.open(m_temp, std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary);
    if (!m_stream.is_open())
        throw std::runtime_error("Can't create/open the destination file");
}

OutputFile::~OutputFile()
{
    if (m_committed)
        return;
    m_stream.close();
    std::error_code ec;
    fs::remove(m_temp, ec);
}

void OutputFile::commit()
{
    m_stream.flush();
    const bool written = bool(m_stream);
    m_stream.close();
    // Flush errors are read before close(), and close() can fail on its own, so both are checked
    // before the rename.
    if (!written || m_stream.fail())
        throw std::runtime_error("Can't write the destination file");
    finishedOutput::moveIntoPlace(m_temp, m_path);
    m_committed = true;
}
