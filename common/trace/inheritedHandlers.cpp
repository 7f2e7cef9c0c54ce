/*
 * Copies another thread's handlers onto the calling thread. Each clone is wrapped in a proxy,
 * which also accepts a null clone, and pushed as a heap node onto the thread-local head. m_added
 * keeps each node with the head it replaced, so uninstall can put the old heads back, newest
 * first.
 */
#include "inheritedHandlers.h"

namespace trace {

clonedHandlers cloneHandlers()
{
    clonedHandlers clones;
    for (const event_node* node = currentHandlers(); node != nullptr; node = node->next)
        clones.push_back(node->handler->clone());
    return clones;
}

inheritedHandlers::inheritedHandlers(const event_node* parentHead)
{
    // Copied into a list first: the parent's chain is only read here.
    clonedHandlers clones;
    for (const event_node* node = parentHead; node != nullptr; node = node->next)
        clones.push_back(node->handler->clone());
    install(std::move(clones));
}

inheritedHandlers::inheritedHandlers(clonedHandlers clones)
{
    install(std::move(clones));
}

inheritedHandlers::~inheritedHandlers()
{
    uninstall();
}

void inheritedHandlers::install(clonedHandlers clones)
{
    // Reserved up front so the push_back below never reallocates while a node is not yet linked.
    m_added.reserve(clones.size());
    try {
        // Pushing the last first leaves the proxies in the parent's order.
        for (auto it = clones.rbegin(); it != clones.rend(); ++it) {
            auto proxy = std::make_unique<event_handler_proxy>(std::move(*it));
            auto node = std::make_unique<event_node>(event_node{detail::t_eventHead, proxy.get()});
            // From here the proxy is owned through its node and deleted by uninstall.
            proxy.release();
            m_added.push_back({node.get(), node->next});
            detail::t_eventHead = node.release();
        }
    } catch (...) {
        // Nodes already pushed are taken off before the exception leaves, so a failed install
        // leaves the chain as it was.
        uninstall();
        throw;
    }
}

void inheritedHandlers::uninstall() noexcept
{
    // With clones A and B, B is pushed first and then A, giving A, B, old head; this loop restores
    // A's previous head (B) first, then B's (old head).
    for (auto it = m_added.rbegin(); it != m_added.rend(); ++it) {
        detail::t_eventHead = it->previousHead;
        delete it->node->handler;
        delete it->node;
    }
    m_added.clear();
}

} // namespace trace
