#pragma once

// Qt's thread pool, its semaphores and its sound output order one thread's
// work after another's through locks that ThreadSanitizer cannot see, as Qt
// and the sound library are not built with it. Where our code relies on such a
// hand-over for the order of its own memory accesses, it marks both ends:
// handOverFrom(token) on the giving thread before the hand-over, handOverTo
// (same token) on the taking thread after it. Outside the TSan build both
// are empty.

#if defined(__SANITIZE_THREAD__)
#define TESSMAR_TSAN_HAND_OVER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TESSMAR_TSAN_HAND_OVER 1
#endif
#endif

#ifdef TESSMAR_TSAN_HAND_OVER
#include <sanitizer/tsan_interface.h>
#endif

namespace threadHandOver {

inline void handOverFrom([[maybe_unused]] const void *token)
{
#ifdef TESSMAR_TSAN_HAND_OVER
    __tsan_release(const_cast<void *>(token));
#endif
}

inline void handOverTo([[maybe_unused]] const void *token)
{
#ifdef TESSMAR_TSAN_HAND_OVER
    __tsan_acquire(const_cast<void *>(token));
#endif
}

} // namespace threadHandOver
