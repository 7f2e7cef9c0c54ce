#include "blackbox.h"

#include <new>

namespace trace {

namespace {
constinit thread_local const blackbox* t_blackbox = nullptr;
}

blackbox::blackbox() noexcept
    : m_name("blackbox_warning")
    , m_previous(t_blackbox)
{
    t_blackbox = this;
}

blackbox::blackbox(const blackbox&) noexcept
    : blackbox()
{
}

blackbox::~blackbox()
{
    // An owner destroyed on another thread, or out of order, must not put a
    // stale box back as some thread's current one.
    if (t_blackbox == this)
        t_blackbox = m_previous;
}

const blackbox* blackbox::current() noexcept
{
    return t_blackbox;
}

void blackbox::recordWords(std::uintptr_t tag, std::initializer_list<std::uintptr_t> words) noexcept
{
    // Without memory the record is counted but not kept; recording must not throw.
    if (!m_ring)
        m_ring.reset(new (std::nothrow) std::uintptr_t[kSize]());
    for (std::uintptr_t w : words)
        put(w);
    put(tag);
    m_lastComplete = m_written;
}

void blackbox::record(const char* a, const char* b) noexcept
{
    recordWords(kTagTwoTexts, {reinterpret_cast<std::uintptr_t>(a), reinterpret_cast<std::uintptr_t>(b)});
}

void blackbox::record(const char* a, const char* b, const char* c, const char* d, const char* e) noexcept
{
    recordWords(kTagFiveTexts,
                {reinterpret_cast<std::uintptr_t>(a), reinterpret_cast<std::uintptr_t>(b),
                 reinterpret_cast<std::uintptr_t>(c), reinterpret_cast<std::uintptr_t>(d),
                 reinterpret_cast<std::uintptr_t>(e)});
}

} // namespace trace
