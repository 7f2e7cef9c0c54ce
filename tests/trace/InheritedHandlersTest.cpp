/*
 * Google tests for passing handlers to a new thread. inheritedHandlers installs proxies of clones
 * on the current thread, either from a parent's chain or from a clonedHandlers set made earlier,
 * ahead of the thread's own handlers. When it is destroyed, the thread's own chain is restored.
 * Cloned RecordingHandlers carry a primed tag, so the log shows which copy handled each event.
 */
#include "RecordingHandler.h"

#include "inheritedHandlers.h"
#include "scope.h"

#include <gtest/gtest.h>

#include <thread>

using tracetest::EventLog;
using tracetest::RecordingHandler;
using Lines = std::vector<std::string>;

TEST(InheritedHandlers, NewThreadGetsProxiesInTheParentsOrder)
{
    auto log = std::make_shared<EventLog>();
    trace::scopedHandler older(std::make_unique<RecordingHandler>(log, "old"));
    // Passing false makes its clone return null.
    trace::scopedHandler noClone(std::make_unique<RecordingHandler>(log, "stay", 0, false));
    trace::scopedHandler newer(std::make_unique<RecordingHandler>(log, "new"));
    // The child reads this chain while the parent keeps its handlers alive until join.
    const trace::event_node* parent = trace::currentHandlers();

    std::size_t installed = 0;
    bool emptyAfter = false;
    std::thread child([&] {
        {
            trace::event_handler_base* own = nullptr;
            trace::scopedHandler childsOwn(std::make_unique<RecordingHandler>(log, "child"));
            own = childsOwn.handler();
            {
                trace::inheritedHandlers inherit(parent);
                // Three, the handler that cannot be cloned included.
                installed = inherit.size();
                // Entering and leaving the scope emits scope_enter and scope_exit events.
                trace::scope s("work");
            }
            // Once inherit is destroyed, the child's own handler is the head again.
            EXPECT_EQ(trace::currentHandlers()->handler, own);
        }
        emptyAfter = trace::currentHandlers() == nullptr;
    });
    child.join();

    EXPECT_EQ(installed, 3u);
    EXPECT_TRUE(emptyAfter);
    // The handler without a clone has a proxy that ignores events; the
    // child's own handler comes after the inherited ones.
    EXPECT_EQ(log->lines(), (Lines{"new'|scope_enter|work", "old'|scope_enter|work", "child|scope_enter|work",
                                   "new'|scope_exit|work,0", "old'|scope_exit|work,0", "child|scope_exit|work,0"}));
}

TEST(InheritedHandlers, ClonesMadeOnTheCreatorOutliveItsChain)
{
    auto log = std::make_shared<EventLog>();
    trace::clonedHandlers clones;
    {
        trace::scopedHandler a(std::make_unique<RecordingHandler>(log, "a"));
        trace::scopedHandler b(std::make_unique<RecordingHandler>(log, "b"));
        // Clones are made on this thread while a and b still exist.
        clones = trace::cloneHandlers();
    }
    ASSERT_EQ(trace::currentHandlers(), nullptr);

    // Moved into the thread, because the chain they came from is already gone.
    std::thread child([clones = std::move(clones)]() mutable {
        trace::inheritedHandlers inherit(std::move(clones));
        trace::emit("ping", "%d", 1);
    });
    child.join();
    // b was newer than a, so its clone handles the event first.
    EXPECT_EQ(log->lines(), (Lines{"b'|ping|1", "a'|ping|1"}));
}

TEST(InheritedHandlers, EmptyParentChainInstallsNothing)
{
    std::thread child([] {
        // A null chain installs nothing and leaves the thread with no handlers.
        trace::inheritedHandlers inherit(nullptr);
        EXPECT_EQ(inherit.size(), 0u);
        EXPECT_EQ(trace::currentHandlers(), nullptr);
    });
    child.join();
}
