#pragma once

#include "bundle_base.h"
#include "interruption.h"

#include <future>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace actor {

namespace detail {

/// Runs a call once and hands its outcome to a future. A call that never
/// ran (its context died, its mailbox went away, the actor was stopped
/// during it) gives the future bad_method_call.
template <class Result, class Call> class resultSlot {
public:
    explicit resultSlot(Call call)
        : m_call(std::move(call))
    {
    }
    resultSlot(const resultSlot &) = delete;
    resultSlot &operator=(const resultSlot &) = delete;

    ~resultSlot()
    {
        if (!m_answered)
            m_promise.set_exception(std::make_exception_ptr(bad_method_call()));
    }

    std::future<Result> future() { return m_promise.get_future(); }

    void run()
    {
        try {
            if constexpr (std::is_void_v<Result>) {
                std::invoke(*m_call);
                m_promise.set_value();
            } else {
                m_promise.set_value(std::invoke(*m_call));
            }
        } catch (const thread_interrupted &) {
            throw;
        } catch (...) {
            m_promise.set_exception(std::current_exception());
        }
        m_answered = true;
        m_call.reset();
    }

private:
    std::optional<Call> m_call;
    std::promise<Result> m_promise;
    bool m_answered = false;
};

} // namespace detail

/// The senders' handle on a channel: every call posted through it becomes a
/// method whose context is the poster's context object. Copyable; copies
/// share the channel. All operations may be used from any thread.
class methodPoster {
public:
    methodPoster(std::shared_ptr<channelInsertionEndpoint> endpoint, std::weak_ptr<void> context);

    /// Queues `call` to run on the actor thread. Throws bad_method_call when
    /// the channel is closed. Any thread.
    void post(std::function<void()> call) const;

    /// Queues `call` and returns a future of its result; an exception thrown
    /// by `call` reaches the future instead of ending the actor. The future
    /// gives bad_method_call when the call never runs. Any thread; never
    /// wait on the future from the actor's own thread.
    template <class Call> auto call(Call call) const -> std::future<std::invoke_result_t<Call &>>
    {
        using slot = detail::resultSlot<std::invoke_result_t<Call &>, Call>;
        auto shared = std::make_shared<slot>(std::move(call));
        auto result = shared->future();
        post([shared] { shared->run(); });
        return result;
    }

    /// Whether posting can still succeed. Any thread.
    bool isOpen() const;

    const std::shared_ptr<channelInsertionEndpoint> &endpoint() const noexcept { return m_endpoint; }

private:
    std::shared_ptr<channelInsertionEndpoint> m_endpoint;
    std::weak_ptr<void> m_context;
};

} // namespace actor
