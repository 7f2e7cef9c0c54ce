#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace dsp {

/// Allocator handing out 32-byte aligned storage, so vector loops over the
/// buffers may use aligned loads.
template <typename T>
struct alignedAllocator {
    using value_type = T;
    static constexpr std::align_val_t kAlignment{32};

    alignedAllocator() = default;
    template <typename U>
    alignedAllocator(const alignedAllocator<U> &) noexcept
    {
    }

    T *allocate(std::size_t n) { return static_cast<T *>(::operator new(n * sizeof(T), kAlignment)); }
    void deallocate(T *p, std::size_t) noexcept { ::operator delete(p, kAlignment); }

    template <typename U>
    bool operator==(const alignedAllocator<U> &) const noexcept
    {
        return true;
    }
};

template <typename T>
using alignedVector = std::vector<T, alignedAllocator<T>>;

} // namespace dsp
