#include "OutputFile.h"

#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

OutputFile::OutputFile(fs::path path)
    : m_path(std::move(path))
    , m_temp(m_path.string() + "~xav")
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
    if (!written || m_stream.fail())
        throw std::runtime_error("Can't write the destination file");
    std::error_code ec;
    fs::rename(m_temp, m_path, ec);
    if (ec)
        throw fs::filesystem_error("Can't move the finished file into place", m_temp, m_path, ec);
    m_committed = true;
}
