#include "master.h"

#include "interruption.h"
#include "scope.h"

#include <pthread.h>

#include <cstdio>
#include <exception>

namespace actor {

namespace {

std::string describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

void setThreadName(const std::string &name)
{
    // The kernel keeps 15 bytes; do not cut a UTF-8 sequence in half.
    std::size_t length = std::min<std::size_t>(name.size(), 15);
    if (length < name.size())
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
            --length;
    pthread_setname_np(pthread_self(), name.substr(0, length).c_str());
}

void reportStop(const std::string &name, const std::string &cause)
{
    std::fprintf(stderr, "%s:%d actor::entry: actor \"%s\" stopped by an exception: %s\n", __FILE__, __LINE__,
        name.c_str(), cause.c_str());
}

void runLoop(bundle &box, runner run, const std::string &name)
{
    try {
        trace::scope running("actor_run");
        if (run != nullptr)
            run([&box] { box.run(); });
        else
            box.run();
    } catch (const thread_interrupted &) {
        // The owner is stopping the actor: a normal end.
    } catch (...) {
        // A method failed; the thread ends and the owner sees it only
        // through running().
        reportStop(name, describe(std::current_exception()));
    }
}

struct endMarker {
    std::shared_ptr<std::atomic<bool>> ended;
    ~endMarker() { ended->store(true, std::memory_order_release); }
};

} // namespace

launch_error::launch_error(const std::string &what, const std::source_location &where)
    : std::runtime_error(what)
    , m_where(where)
{
}

void entry(std::stop_token interruption, std::promise<void> launched, std::string name,
    bundleFactory makeBundle, stateFactory makeState, trace::clonedHandlers handlers, runner run,
    std::shared_ptr<std::atomic<bool>> ended)
{
    const endMarker marker { std::move(ended) };
    detail::setInterruptionToken(std::move(interruption));
    bool answered = false;
    try {
        trace::inheritedHandlers inherited(std::move(handlers));
        trace::scope life(name.c_str());
        setThreadName(name);

        std::shared_ptr<bundle> box;
        std::shared_ptr<void> state;
        try {
            box = makeBundle();
            if (box)
                state = makeState(box);
        } catch (...) {
            launched.set_exception(std::current_exception());
        }
        if (box && state)
            launched.set_value();
        // Unfulfilled, it breaks: the waiting master reports the launch failed.
        answered = true;
        {
            const auto dropped = std::move(launched);
        }

        if (box && state)
            runLoop(*box, run, name);
        state.reset();
        box.reset();
    } catch (...) {
        if (!answered)
            launched.set_exception(std::current_exception());
        else
            reportStop(name, describe(std::current_exception()));
    }
}

master::master(std::string name, stateFactory makeState, runner run, bundleFactory makeBundle)
    : m_name(std::move(name))
    , m_ended(std::make_shared<std::atomic<bool>>(false))
{
    std::promise<void> launched;
    std::future<void> result = launched.get_future();
    try {
        m_thread = std::jthread(entry, std::move(launched), m_name, std::move(makeBundle),
            std::move(makeState), trace::cloneHandlers(), run, m_ended);
        result.get();
    } catch (...) {
        // Also when no thread could be made. Leaving the constructor joins
        // the thread, which ends on its own.
        std::throw_with_nested(
            launch_error(m_name + " failed to launch: " + describe(std::current_exception())));
    }
}

master::~master()
{
    // A stop request aimed at the destroying thread must not cut the join short.
    const disable_interruption suspended;
    if (!m_thread.joinable())
        return;
    m_thread.request_stop();
    if (m_thread.get_id() == std::this_thread::get_id()) {
        m_thread.detach();
        return;
    }
    m_thread.join();
}

} // namespace actor
