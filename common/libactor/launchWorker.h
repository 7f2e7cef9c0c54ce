#pragma once

#include "master.h"

#include <functional>
#include <memory>
#include <string>

namespace actor {

/// Starts an actor named `name` that runs `work` once on its own thread and
/// then ends by itself: one channel at the back of a default mailbox, one
/// posted method, the channel closed at once. Dropping the returned handle
/// interrupts `work` at its next interruption point and joins the thread.
/// Throws launch_error when the actor cannot start.
std::shared_ptr<master> launchWorker(std::string name, std::function<void()> work);

} // namespace actor
