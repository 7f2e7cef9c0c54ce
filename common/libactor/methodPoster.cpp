/*
 * Turns calls into methods tagged with the poster's weak context and inserts them into the
 * channel's core, which also reports whether the channel is open.
 */
#include "methodPoster.h"

#include <stdexcept>

namespace actor {

methodPoster::methodPoster(std::shared_ptr<channelInsertionEndpoint> endpoint, std::weak_ptr<void> context)
    : m_endpoint(std::move(endpoint))
    , m_context(std::move(context))
{
    // Checked once here, so post and isOpen can dereference the endpoint without testing it.
    if (!m_endpoint)
        throw std::invalid_argument("A method poster needs a channel");
}

void methodPoster::post(std::function<void()> call) const
{
    m_endpoint->core().insert(method { m_context, std::move(call) });
}

bool methodPoster::isOpen() const
{
    return m_endpoint->core().isOpen();
}

} // namespace actor
