#pragma once

#include "bundle_base.h"

#include <memory>

namespace actor {

/// A mailbox of a queueList and a synchroBoost; the usual bundleFactory.
std::shared_ptr<bundle> makeDefaultBundle();

} // namespace actor
