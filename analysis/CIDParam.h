#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

/// One parameter of a caller-ID message: a byte string, or nothing.
class CIDParam {
public:
    virtual ~CIDParam() = default;

    /// Replaces the stored string with a copy of the bytes; ignored when
    /// `bytes` is null or `length` is 0.
    void set(const std::uint8_t *bytes, std::size_t length);
    void clear() { m_value.reset(); }
    /// The stored string (up to its first NUL byte), or nothing.
    virtual std::optional<std::string> text() const;

protected:
    std::optional<std::string> m_value;
};

/// The reason why the number or the name is absent, as one letter.
class CIDParamReason : public CIDParam {
public:
    /// "<PRIVATE>" for 'P', "<OUT OF AREA>" for 'O', "<BLOCKED>" for 'B',
    /// "<UNDEFINED>" for anything else and when nothing is stored.
    std::optional<std::string> text() const override;
};
