#include "launchWorker.h"

#include "makeDefaultBundle.h"
#include "methodPoster.h"

namespace actor {

std::shared_ptr<master> launchWorker(std::string name, std::function<void()> work)
{
    auto makeState = [work = std::move(work)](const std::shared_ptr<bundle> &box) -> std::shared_ptr<void> {
        auto ends = box->createChannel(box->createChannelSet(1, nullptr).set);
        methodPoster(ends.insertion, ends.extraction).post(work);
        // Dropping the insertion endpoint closes the channel: the queue keeps
        // the one method, and the loop ends once it has run.
        return ends.extraction;
    };
    return std::make_shared<master>(std::move(name), std::move(makeState), nullptr, makeDefaultBundle);
}

} // namespace actor
