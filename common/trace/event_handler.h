#pragma once

#include <cstdarg>
#include <memory>
#include <type_traits>

namespace trace {

/// A receiver of trace events. Each instance is used only by the thread whose
/// chain holds it; another thread gets a clone().
class event_handler_base
{
public:
    /// `args` holds the printf-style arguments that `format` describes; it is
    /// this handler's own copy.
    virtual int handle(const char* event, const char* format, va_list args);
    virtual ~event_handler_base();
    /// A copy for use on another thread, or none when the handler stays put.
    virtual std::unique_ptr<event_handler_base> clone() const;
};

/// Owns one handler (possibly none) and forwards to it.
class event_handler_proxy : public event_handler_base
{
public:
    explicit event_handler_proxy(std::unique_ptr<event_handler_base> handler);
    int handle(const char* event, const char* format, va_list args) override;
    std::unique_ptr<event_handler_base> clone() const override;

private:
    std::unique_ptr<event_handler_base> m_handler;
};

/// One link of a thread's handler chain; the chain head is the newest.
struct event_node
{
    event_node* next;
    event_handler_base* handler;
};

// The slots live in the executable: initial-exec access is a plain %fs load
// even in position-independent objects.
#if defined(__GNUC__)
#define TESSMAR_TRACE_SLOT __attribute__((tls_model("initial-exec")))
#else
#define TESSMAR_TRACE_SLOT
#endif

namespace detail {
extern constinit thread_local event_node* t_eventHead TESSMAR_TRACE_SLOT;
int emitChain(event_node* head, const char* event, const char* format, ...);
}

/// Head of the calling thread's handler chain (none when nothing listens).
/// Hand it to a thread you start so it can build `inheritedHandlers` from it.
inline event_node* currentHandlers() noexcept
{
    return detail::t_eventHead;
}

/// Sends one event to every handler of the calling thread's chain, head
/// first; returns the last handler's result, 0 with an empty chain.
/// With no handler installed this is one thread-local load and a branch.
template <class... Args>
inline int emit(const char* event, const char* format, Args... args)
{
    static_assert(((std::is_arithmetic_v<Args> || std::is_pointer_v<Args> || std::is_enum_v<Args> ||
                    std::is_null_pointer_v<Args>) && ...),
                  "trace::emit takes printf-style arguments only");
    event_node* head = detail::t_eventHead;
    if (head == nullptr) [[likely]]
        return 0;
    return detail::emitChain(head, event, format, args...);
}

/// Puts a handler at the head of the calling thread's chain for the lifetime
/// of this object. Must be destroyed on the same thread, in reverse order of
/// creation with respect to other installations.
class scopedHandler
{
public:
    explicit scopedHandler(std::unique_ptr<event_handler_base> handler);
    ~scopedHandler();
    scopedHandler(const scopedHandler&) = delete;
    scopedHandler& operator=(const scopedHandler&) = delete;

    event_handler_base* handler() const noexcept { return m_handler.get(); }

private:
    std::unique_ptr<event_handler_base> m_handler;
    event_node m_node;
    event_node* m_previousHead;
};

} // namespace trace
