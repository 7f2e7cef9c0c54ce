#pragma once

#include "bundle_base.h"
#include "inheritedHandlers.h"

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <source_location>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>

namespace actor {

/// Builds the mailbox; called on the actor thread.
using bundleFactory = std::function<std::shared_ptr<bundle>()>;
/// Builds the actor's state from its mailbox; called on the actor thread
/// before the loop starts. Returning none fails the launch.
using stateFactory = std::function<std::shared_ptr<void>(const std::shared_ptr<bundle> &)>;
/// Optional hook around the loop; must call `loop`.
using runner = void (*)(const std::function<void()> &loop);

/// The actor could not start. Its text is "<name> failed to launch: <cause>";
/// the cause is attached as the nested exception (std::rethrow_if_nested).
class launch_error : public std::runtime_error {
public:
    explicit launch_error(
        const std::string &what, const std::source_location &where = std::source_location::current());
    const std::source_location &where() const noexcept { return m_where; }

private:
    std::source_location m_where;
};

/// Owns one actor thread. Hold it through a std::shared_ptr<void> and drop it
/// to stop the actor: the destructor interrupts the thread and joins it, so
/// no method runs after that.
class master {
public:
    /// Starts the thread and returns once it has built its bundle and state.
    /// Throws launch_error when either factory throws or gives none. Any thread.
    master(std::string name, stateFactory makeState, runner run, bundleFactory makeBundle);
    /// Interrupts and joins the actor thread. Call on any thread but the
    /// actor's own (there the thread is only told to stop, and left to end).
    ~master();
    master(const master &) = delete;
    master &operator=(const master &) = delete;

    const std::string &name() const noexcept { return m_name; }
    /// False once the thread has ended (by itself or interrupted). Any thread.
    bool running() const noexcept { return !m_ended->load(std::memory_order_acquire); }

private:
    std::string m_name;
    std::shared_ptr<std::atomic<bool>> m_ended;
    std::jthread m_thread;
};

/// Body of an actor thread; started by master, not called by users.
void entry(std::stop_token interruption, std::promise<void> launched, std::string name,
    bundleFactory makeBundle, stateFactory makeState, trace::clonedHandlers handlers, runner run,
    std::shared_ptr<std::atomic<bool>> ended);

} // namespace actor
