/*
 * Assembles the standard mailbox: a queueList of channels guarded by a single synchroBoost lock.
 */
#include "makeDefaultBundle.h"

#include "synchro_boost.h"

namespace actor {

std::shared_ptr<bundle> makeDefaultBundle()
{
    return std::make_shared<bundleCore>(std::make_shared<queueList>(), std::make_shared<synchroBoost>());
}

} // namespace actor
