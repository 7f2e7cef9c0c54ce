#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>

namespace trace {

/// A ring of recent diagnostic events kept inside the object it describes,
/// meant to be read from a memory dump or a debugger. Each record is its
/// argument words followed by one tag word naming the record's shape. Texts
/// are stored as pointers and must outlive the box (string literals, type
/// names). The ring is taken on the first record, so an owner that never
/// records pays only for a few words. Not thread-safe: the owning object's
/// thread rules apply.
class blackbox
{
public:
    static constexpr std::size_t kSize = 1024;
    static constexpr std::uintptr_t kTagTwoTexts = 97;
    static constexpr std::uintptr_t kTagFiveTexts = 90465;

    blackbox() noexcept;
    /// A copy is a fresh, empty box of its own.
    blackbox(const blackbox&) noexcept;
    blackbox& operator=(const blackbox&) noexcept { return *this; }
    ~blackbox();

    /// e.g. "Validation error ", error type name.
    void record(const char* a, const char* b) noexcept;
    /// e.g. "Exception ", type, " while reading data ", value type, ", performing default initialization".
    void record(const char* a, const char* b, const char* c, const char* d, const char* e) noexcept;
    void recordWords(std::uintptr_t tag, std::initializer_list<std::uintptr_t> words) noexcept;

    /// The calling thread's newest box, or none. For debugging only: a box
    /// whose owner was destroyed on another thread stays named here.
    static const blackbox* current() noexcept;

    const char* name() const noexcept { return m_name; }
    const blackbox* previous() const noexcept { return m_previous; }
    /// Words written since construction (not reduced by wrapping).
    std::uint64_t writeCount() const noexcept { return m_written; }
    /// Write count at the end of the last complete record.
    std::uint64_t lastComplete() const noexcept { return m_lastComplete; }
    /// The word at ring position `index % kSize`; 0 where nothing was written.
    std::uintptr_t word(std::uint64_t index) const noexcept { return m_ring ? m_ring[index % kSize] : 0; }

private:
    void put(std::uintptr_t w) noexcept
    {
        if (m_ring)
            m_ring[m_written % kSize] = w;
        ++m_written;
    }

    const char* m_name;
    const blackbox* m_previous;
    std::uint64_t m_written = 0;
    std::uint64_t m_lastComplete = 0;
    std::unique_ptr<std::uintptr_t[]> m_ring;
};

} // namespace trace
