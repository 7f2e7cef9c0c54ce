/*
 * Stores a caller-ID parameter's raw bytes and turns them into text; the reason variant maps only
 * the first stored byte to a fixed label.
 */
#include "CIDParam.h"

void CIDParam::set(const std::uint8_t *bytes, std::size_t length)
{
    if (bytes == nullptr || length == 0)
        return;
    m_value.emplace(reinterpret_cast<const char *>(bytes), length);
}

std::optional<std::string> CIDParam::text() const
{
    if (!m_value)
        return std::nullopt;
    // Without a NUL, find gives npos and substr keeps the whole string.
    return m_value->substr(0, m_value->find('\0'));
}

std::optional<std::string> CIDParamReason::text() const
{
    const char first = m_value && !m_value->empty() ? m_value->front() : '\0';
    switch (first) {
    case 'P':
        return "<PRIVATE>";
    case 'O':
        return "<OUT OF AREA>";
    case 'B':
        return "<BLOCKED>";
    default:
        return "<UNDEFINED>";
    }
}
