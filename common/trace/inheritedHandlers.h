#pragma once

#include "event_handler.h"

#include <vector>

namespace trace {

/// Clones of a thread's handlers in chain order (an entry is none where the
/// handler had no clone). Made on the creating thread, moved into the new one.
using clonedHandlers = std::vector<std::unique_ptr<event_handler_base>>;

/// Clones the calling thread's handlers. Call on the creating thread.
clonedHandlers cloneHandlers();

/// Installs on the calling thread, ahead of its own handlers, proxies over
/// clones of another thread's handlers, in that thread's order; the
/// destructor takes them off again (same thread, reverse order of other
/// installations).
class inheritedHandlers
{
public:
    /// Clones the handlers of `parentHead`'s chain from this thread: the
    /// parent must keep that chain unchanged until this constructor returns.
    explicit inheritedHandlers(const event_node* parentHead);
    /// Preferred: the clones were made on the creating thread with
    /// cloneHandlers(), so the parent's chain may change meanwhile.
    explicit inheritedHandlers(clonedHandlers clones);
    ~inheritedHandlers();
    inheritedHandlers(const inheritedHandlers&) = delete;
    inheritedHandlers& operator=(const inheritedHandlers&) = delete;

    std::size_t size() const noexcept { return m_added.size(); }

private:
    void install(clonedHandlers clones);
    void uninstall() noexcept;

    struct added
    {
        event_node* node;
        event_node* previousHead;
    };
    std::vector<added> m_added;
};

} // namespace trace
