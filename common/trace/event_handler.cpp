/*
 * Keeps each thread's chain of trace handlers behind a thread-local head pointer. scopedHandler
 * pushes a node stored inside itself and puts the old head back when destroyed. emitChain walks
 * the chain from the head to the tail.
 */
#include "event_handler.h"

namespace trace {

namespace detail {

constinit thread_local event_node* t_eventHead = nullptr;

namespace {
struct argsCopy
{
    explicit argsCopy(va_list from) { va_copy(args, from); }
    ~argsCopy() { va_end(args); }
    argsCopy(const argsCopy&) = delete;
    argsCopy& operator=(const argsCopy&) = delete;
    va_list args;
};
}

int emitChain(event_node* head, const char* event, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = 0;
    try {
        for (event_node* node = head; node != nullptr; node = node->next) {
            // Each handler gets a fresh va_copy, because a va_list read by one handler cannot be
            // reused for the next; the wrapper ends the copy even when a handler throws.
            argsCopy copy(args);
            // Only the last handler's result is kept; earlier results are overwritten.
            result = node->handler->handle(event, format, copy.args);
        }
    } catch (...) {
        // The caller's list is ended before the exception is passed on.
        va_end(args);
        throw;
    }
    va_end(args);
    return result;
}

} // namespace detail

int event_handler_base::handle(const char*, const char*, va_list)
{
    return 0;
}

event_handler_base::~event_handler_base() = default;

std::unique_ptr<event_handler_base> event_handler_base::clone() const
{
    return nullptr;
}

event_handler_proxy::event_handler_proxy(std::unique_ptr<event_handler_base> handler)
    : m_handler(std::move(handler))
{
}

int event_handler_proxy::handle(const char* event, const char* format, va_list args)
{
    return m_handler ? m_handler->handle(event, format, args) : 0;
}

std::unique_ptr<event_handler_base> event_handler_proxy::clone() const
{
    return m_handler ? m_handler->clone() : nullptr;
}

// A null handler is replaced by a base handler that returns 0, so emitChain can call every node's
// handler without checking it.
scopedHandler::scopedHandler(std::unique_ptr<event_handler_base> handler)
    : m_handler(handler ? std::move(handler) : std::make_unique<event_handler_base>())
    , m_node{detail::t_eventHead, m_handler.get()}
    , m_previousHead(detail::t_eventHead)
{
    detail::t_eventHead = &m_node;
}

scopedHandler::~scopedHandler()
{
    detail::t_eventHead = m_previousHead;
}

} // namespace trace
