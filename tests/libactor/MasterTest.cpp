/*
 * Checks actor::master and launchWorker: launch failures, prompt shutdown, results and exceptions
 * of calls and posts across threads, thread naming, the runner hook, dropping the last handle from
 * the actor's own thread, inheritance of trace handlers and deferred interruption. servingActor is
 * the shared set-up: its state factory opens one channel, stores a poster on it and returns the
 * extraction endpoint as the actor's state. Dropping the master therefore closes the channel.
 * eventually polls a condition for up to 10 seconds, giving the actor thread time to reach a
 * state. Tests use the poster from the test thread or from others, then reset handle to stop the
 * actor.
 */
#include "actor.h"
#include "event_handler.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <future>
#include <mutex>
#include <set>
#include <thread>

using namespace std::chrono_literals;

namespace {

template <class Predicate> bool eventually(Predicate done)
{
    // Polls every millisecond; a false result means the condition was not seen within 10 seconds.
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// An actor that serves posted methods until it is dropped: the usual
// pattern, with the poster handed out to the test.
struct servingActor {
    std::optional<actor::methodPoster> poster;
    std::shared_ptr<actor::master> handle;

    // The state factory runs with the actor's bundle and fills poster through the captured this.
    explicit servingActor(std::string name, actor::runner run = nullptr)
    {
        handle = std::make_shared<actor::master>(
            std::move(name),
            [this](const std::shared_ptr<actor::bundle> &box) -> std::shared_ptr<void> {
                auto ends = box->createChannel(box->createChannelSet(1, nullptr).set);
                // The extraction endpoint doubles as the poster's context, so once the actor's
                // state is dropped, posting fails with bad_method_call.
                poster.emplace(ends.insertion, ends.extraction);
                return ends.extraction;
            },
            run, actor::makeDefaultBundle);
    }
};

TEST(Master, OneShotWorkerEndsByItselfBeforeItsHandleIsDropped)
{
    std::atomic<int> runs = 0;
    // launchWorker runs the function once, and the worker then ends on its own.
    auto handle = actor::launchWorker("Directory enumerator for /rec", [&] { ++runs; });
    ASSERT_TRUE(eventually([&] { return !handle->running(); }));
    EXPECT_EQ(runs, 1);

    const auto start = std::chrono::steady_clock::now();
    handle.reset();
    // The worker has already ended, so dropping the handle must not block.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

struct launchFailure {
    const char *label;
    bool bundleFails;
    bool throws; // otherwise the failing factory returns none
};

void PrintTo(const launchFailure &c, std::ostream *os)
{
    *os << c.label;
}

class LaunchError : public ::testing::TestWithParam<launchFailure> { };

TEST_P(LaunchError, NamesTheActorAndCarriesTheCause)
{
    const auto &c = GetParam();
    bool stateFactoryCalled = false;
    // When bundleFails is set, this factory fails by throwing or by returning null.
    auto makeBundle = [&]() -> std::shared_ptr<actor::bundle> {
        if (!c.bundleFails)
            return actor::makeDefaultBundle();
        if (c.throws)
            throw std::runtime_error("no mailbox");
        return nullptr;
    };
    auto makeState = [&](const std::shared_ptr<actor::bundle> &) -> std::shared_ptr<void> {
        stateFactoryCalled = true;
        if (c.throws)
            throw std::runtime_error("cannot watch");
        return nullptr;
    };
    // A null from either factory is expected to surface as the text of a broken_promise
    // future_error.
    const std::string cause = c.throws ? (c.bundleFails ? "no mailbox" : "cannot watch")
                                       : std::future_error(std::future_errc::broken_promise).what();

    try {
        // Construction must throw; reaching FAIL means the actor launched.
        actor::master failing("Directory monitor for /rec", makeState, nullptr, makeBundle);
        FAIL() << "launched";
    } catch (const actor::launch_error &e) {
        EXPECT_EQ(std::string(e.what()), "Directory monitor for /rec failed to launch: " + cause);
        // where() is a source location whose function name mentions master.
        EXPECT_NE(std::string(e.where().function_name()).find("master"), std::string::npos);
        try {
            // The cause is nested inside launch_error, so rethrow_if_nested must throw it.
            std::rethrow_if_nested(e);
            FAIL() << "no nested exception";
        } catch (const std::exception &nested) {
            EXPECT_EQ(nested.what(), cause);
        }
    }
    // When the bundle factory fails, the state factory is never reached.
    EXPECT_EQ(stateFactoryCalled, !c.bundleFails);
}

INSTANTIATE_TEST_SUITE_P(Master, LaunchError,
    ::testing::Values(launchFailure { "StateFactoryThrows", false, true },
        launchFailure { "StateFactoryGivesNone", false, false },
        launchFailure { "BundleFactoryThrows", true, true },
        launchFailure { "BundleFactoryGivesNone", true, false }),
    [](const auto &info) { return std::string(info.param.label); });

enum class busyWith { interruptionPoints, interruptibleSleep, nothing };

void PrintTo(busyWith b, std::ostream *os)
{
    *os << static_cast<int>(b);
}

class PromptShutdown : public ::testing::TestWithParam<busyWith> { };

TEST_P(PromptShutdown, DroppingTheHandleStopsAndJoinsAtOnce)
{
    servingActor served("Stopper");
    std::promise<void> started;
    std::atomic<bool> unwound = false;
    // Its destructor sets the flag when the method's frame unwinds, which shows that the
    // interruption reached the method.
    struct unwindMark {
        std::atomic<bool> &flag;
        ~unwindMark() { flag = true; }
    };
    if (GetParam() == busyWith::interruptionPoints) {
        served.poster->post([&] {
            unwindMark mark { unwound };
            started.set_value();
            for (;;) {
                // Loops forever; only an interruption thrown at interruption_point can end it.
                actor::interruption_point();
                std::this_thread::yield();
            }
        });
    } else if (GetParam() == busyWith::interruptibleSleep) {
        served.poster->post([&] {
            unwindMark mark { unwound };
            started.set_value();
            // An hour-long sleep that the shutdown must cut short.
            actor::interruptible_sleep_for(1h);
        });
    } else {
        // In this case no method stays running, so there is nothing to unwind.
        unwound = true;
        served.poster->post([&] { started.set_value(); });
    }
    started.get_future().wait();
    std::this_thread::sleep_for(20ms); // let the idle actor settle into its wait

    const auto start = std::chrono::steady_clock::now();
    // Dropping the only master handle must stop and join the actor within 2 seconds, whatever the
    // actor is doing.
    served.handle.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_TRUE(unwound);
    // Its state is gone, so nothing can reach the actor any more.
    EXPECT_THROW(served.poster->post([] {}), actor::bad_method_call);
}

INSTANTIATE_TEST_SUITE_P(Master, PromptShutdown,
    ::testing::Values(busyWith::interruptionPoints, busyWith::interruptibleSleep, busyWith::nothing),
    [](const auto &info) {
        switch (info.param) {
        case busyWith::interruptionPoints:
            return "BusyAtInterruptionPoints";
        case busyWith::interruptibleSleep:
            return "InInterruptibleSleep";
        case busyWith::nothing:
            break;
        }
        // busyWith::nothing breaks out of the switch to reach this name.
        return "IdleOnTheMailbox";
    });

TEST(Master, ResultsAreAwaitedFromOtherThreads)
{
    servingActor served("Counter");
    int total = 0; // touched on the actor thread only
    constexpr int kThreads = 4;
    constexpr int kCalls = 200;
    std::vector<std::future<std::vector<int>>> seen;
    for (int t = 0; t < kThreads; ++t)
        seen.push_back(std::async(std::launch::async, [&] {
            std::vector<int> mine;
            // Each pool thread blocks on the future of every call, while the increments run one at
            // a time on the actor thread.
            for (int i = 0; i < kCalls; ++i)
                mine.push_back(served.poster->call([&] { return ++total; }).get());
            return mine;
        }));
    std::set<int> all;
    for (auto &f : seen)
        for (int v : f.get())
            all.insert(v);
    // 800 distinct values, 1 to 800, show that no two increments overlapped or repeated.
    EXPECT_EQ(all.size(), std::size_t(kThreads * kCalls));
    // A final call reads total on the actor thread: 4 × 200 = 800.
    EXPECT_EQ(served.poster->call([&] { return total; }).get(), kThreads * kCalls);
}

TEST(Master, ExceptionOfACallReachesTheCallerAndTheActorGoesOn)
{
    servingActor served("Thrower");
    // A call's exception is stored in its future and rethrown by get.
    auto failing = served.poster->call([]() -> int { throw std::runtime_error("bad header"); });
    try {
        failing.get();
        FAIL() << "no exception";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "bad header");
    }
    EXPECT_EQ(served.poster->call([] { return 5; }).get(), 5);
    // The actor keeps serving after a call that threw.
    EXPECT_TRUE(served.handle->running());
}

TEST(Master, CallsThatNeverRunGiveBadMethodCall)
{
    servingActor served("Blocked");
    std::promise<void> started;
    served.poster->post([&] {
        started.set_value();
        actor::interruptible_sleep_for(1h);
    });
    // Queued behind the sleeping method, so it cannot start before the shutdown.
    auto pending = served.poster->call([] { return 1; });
    started.get_future().wait();
    served.handle.reset();
    // A call dropped before it ran leaves its future with bad_method_call.
    EXPECT_THROW(pending.get(), actor::bad_method_call);
}

TEST(Master, MethodThatThrowsEndsTheActorAndDropsWhatWasQueued)
{
    servingActor served("Crasher");
    std::promise<void> release;
    // Shared so the posted lambda can hold a copy; the gate holds back the throw until the call
    // behind it is queued.
    auto gate = release.get_future().share();
    served.poster->post([gate] {
        gate.wait();
        throw std::runtime_error("disk gone");
    });
    auto pending = served.poster->call([] { return 1; });
    release.set_value();
    // Unlike an exception from a call, an exception from a posted method ends the actor.
    ASSERT_TRUE(eventually([&] { return !served.handle->running(); }));
    // The call queued behind the throwing post never runs.
    EXPECT_THROW(pending.get(), actor::bad_method_call);
}

TEST(Master, ThreadCarriesTheActorsNameCutTo15Bytes)
{
    servingActor served("Directory monitor for /rec");
    auto name = served.poster->call([] {
        char buffer[32] = {};
        // pthread names hold 15 bytes plus the terminator, so the 26-byte name is cut to its first
        // 15 bytes.
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        return std::string(buffer);
    });
    EXPECT_EQ(name.get(), "Directory monit");
}

// Global because the runner is passed as a plain function; the test resets it at its start.
std::atomic<int> g_runnerCalls = 0;

void countingRunner(const std::function<void()> &loop)
{
    ++g_runnerCalls;
    // The actor serves methods only inside loop, which the runner invokes.
    loop();
}

TEST(Master, RunnerWrapsTheLoop)
{
    g_runnerCalls = 0;
    servingActor served("Wrapped", countingRunner);
    EXPECT_EQ(served.poster->call([] { return 7; }).get(), 7);
    // The runner is called once per actor, not once per method.
    EXPECT_EQ(g_runnerCalls, 1);
}

TEST(Master, DroppingTheLastHandleOnTheActorThreadLetsItEnd)
{
    std::atomic<bool> stateGone = false;
    // The only owner of the master sits in a shared box, so that a posted method can drop it.
    auto watch = std::make_shared<std::shared_ptr<void>>();
    std::optional<actor::methodPoster> poster;
    struct state {
        std::shared_ptr<actor::channelExtractionEndpoint> extraction;
        std::atomic<bool> &gone;
        ~state() { gone = true; }
    };
    *watch = std::make_shared<actor::master>(
        "Self dropper",
        [&](const std::shared_ptr<actor::bundle> &box) -> std::shared_ptr<void> {
            auto ends = box->createChannel(box->createChannelSet(1, nullptr).set);
            // The state serves as both the actor's state and the poster's context, and its
            // destructor reports when the actor has let it go.
            auto s = std::make_shared<state>(ends.extraction, stateGone);
            poster.emplace(ends.insertion, s);
            return s;
        },
        nullptr, actor::makeDefaultBundle);
    // Resets the last master handle on the actor thread itself.
    poster->post([watch] { watch->reset(); });
    // Passes only if the state is destroyed after the handle is dropped from the actor's own
    // thread.
    EXPECT_TRUE(eventually([&] { return stateGone.load(); }));
}

// Records, from clones only (that is, on actor threads), which handler saw
// which event.
struct eventLog {
    std::mutex mutex;
    std::vector<std::pair<int, std::string>> entries;
};

class recordingHandler : public trace::event_handler_base {
public:
    recordingHandler(int id, std::shared_ptr<eventLog> log, bool isClone)
        : m_id(id)
        , m_log(std::move(log))
        , m_isClone(isClone)
    {
    }

    // Only clones record, and only scope_enter events; the first variadic argument is read as the
    // scope name.
    int handle(const char *event, const char *, va_list args) override
    {
        if (!m_isClone || std::strcmp(event, "scope_enter") != 0)
            return 0;
        const std::lock_guard lock(m_log->mutex);
        m_log->entries.emplace_back(m_id, va_arg(args, const char *));
        return 0;
    }

    std::unique_ptr<trace::event_handler_base> clone() const override
    {
        // Clones keep the id and the shared log but are marked as clones.
        return std::make_unique<recordingHandler>(m_id, m_log, true);
    }

private:
    int m_id;
    std::shared_ptr<eventLog> m_log;
    bool m_isClone;
};

TEST(Master, ActorThreadInheritsTheCreatorsHandlersAndTracesItsSteps)
{
    auto log = std::make_shared<eventLog>();
    {
        // Installed second, so first in the chain.
        trace::scopedHandler second(std::make_unique<recordingHandler>(2, log, false));
        // Each handler is cloned onto the actor thread, and only the clones write to the log.
        trace::scopedHandler first(std::make_unique<recordingHandler>(1, log, false));
        servingActor served("Tracer");
        // One call makes the actor pass through its method scopes.
        served.poster->call([] {}).get();
        // Idle again, the actor waits on its mailbox.
        ASSERT_TRUE(eventually([&] {
            // The log is shared with the actor thread, so reads take its mutex.
            const std::lock_guard lock(log->mutex);
            return std::any_of(log->entries.begin(), log->entries.end(),
                [](const auto &entry) { return entry.second == "cond_wait"; });
        }));
    }
    // served is destroyed at the end of the block, before the log is read without the lock.
    std::vector<std::string> scopes;
    // Entries come in pairs, one pair per scope: handler 1's clone first, then handler 2's, with
    // the same name. This shows the chain order and that both clones saw every scope.
    for (std::size_t i = 0; i < log->entries.size(); i += 2) {
        ASSERT_LT(i + 1, log->entries.size());
        EXPECT_EQ(log->entries[i].first, 1);
        EXPECT_EQ(log->entries[i + 1].first, 2);
        EXPECT_EQ(log->entries[i].second, log->entries[i + 1].second);
        scopes.push_back(log->entries[i].second);
    }
    ASSERT_FALSE(scopes.empty());
    // The first scope entered on the actor thread carries the actor's name.
    EXPECT_EQ(scopes.front(), "Tracer");
    for (const char *name : { "actor_run", "lock_wait", "method_invoke", "cond_wait" })
        EXPECT_NE(std::find(scopes.begin(), scopes.end(), name), scopes.end()) << name;
}

TEST(Interruption, DisabledInterruptionDefersTheStop)
{
    servingActor served("Deferred");
    std::promise<void> started;
    std::atomic<bool> passedDisabledPoint = false;
    std::atomic<bool> stopped = false;
    served.poster->post([&] {
        started.set_value();
        {
            // While deferred lives, a requested stop is only recorded: interruption_requested
            // becomes true and interruption_point returns without throwing.
            const actor::disable_interruption deferred;
            // Spins until handle.reset on the test thread requests the stop.
            while (!actor::interruption_requested())
                std::this_thread::yield();
            actor::interruption_point();
            passedDisabledPoint = true;
        }
        try {
            // With interruption enabled again, this point throws thread_interrupted, which is
            // rethrown so that the actor ends.
            actor::interruption_point();
        } catch (const actor::thread_interrupted &) {
            stopped = true;
            throw;
        }
    });
    started.get_future().wait();
    // The checks that follow rely on the reset returning only after the method has finished.
    served.handle.reset();
    EXPECT_TRUE(passedDisabledPoint);
    EXPECT_TRUE(stopped);
}

} // namespace
