/*
 * Google tests for trace event dispatch. scopedHandler installs handlers on the thread's chain,
 * and emit passes each event to them newest first, giving each its own copy of the arguments. emit
 * returns the last handler's result, or 0 when there are none. With no handler installed, scopes,
 * counters and value handlers change nothing that can be seen.
 */
#include "RecordingHandler.h"

#include "trace.h"

#include <gtest/gtest.h>

using tracetest::EventLog;
using tracetest::RecordingHandler;

namespace {

struct Counted
{
    trace::instanceCounter<Counted> m_counter;
};

}

TEST(EventChain, WithoutHandlersNothingHappens)
{
    ASSERT_EQ(trace::currentHandlers(), nullptr);
    // With no handler, emit returns 0.
    EXPECT_EQ(trace::emit("anything", "%d", 5), 0);
    {
        trace::scope outer("outer");
        EXPECT_EQ(trace::scope::current(), &outer);
        Counted a;
        Counted b = a;
        trace::detail::visitor_value_handler h("object_count");
        // With no chain the value handler is inactive, so the operations that follow leave its
        // depth at 0.
        EXPECT_FALSE(h.active());
        h["x"] += 1;
        h = std::string_view("text");
        EXPECT_EQ(h.depth(), 0);
    }
    EXPECT_EQ(trace::scope::current(), nullptr);
    EXPECT_EQ(trace::currentHandlers(), nullptr);
}

TEST(EventChain, NewestHandlerFirstAndLastResultReturned)
{
    auto log = std::make_shared<EventLog>();
    {
        trace::scopedHandler first(std::make_unique<RecordingHandler>(log, "A", 1));
        {
            trace::scopedHandler second(std::make_unique<RecordingHandler>(log, "B", 2));
            // B (result 2) runs first and A (result 1) runs last, so 1 is returned.
            EXPECT_EQ(trace::emit("ev", "%s=%d", "n", 7), 1);
        }
        EXPECT_EQ(trace::emit("solo", "%ld", 9L), 1);
    }
    // Both scopes are gone, so this event is neither logged nor counted.
    EXPECT_EQ(trace::emit("dropped", "%d", 0), 0);
    EXPECT_EQ(log->lines(), (std::vector<std::string>{"B|ev|n=7", "A|ev|n=7", "A|solo|9"}));
}

TEST(EventChain, EachHandlerGetsItsOwnArguments)
{
    // Handlers consume their argument list; the next one must still see all of it.
    auto log = std::make_shared<EventLog>();
    trace::scopedHandler a(std::make_unique<RecordingHandler>(log, "A"));
    trace::scopedHandler b(std::make_unique<RecordingHandler>(log, "B"));
    // Mixed argument types: if handlers shared one consumed argument list, A would format garbage.
    trace::emit("ev", "%d %s %f", 3, "x", 1.5);
    EXPECT_EQ(log->lines(), (std::vector<std::string>{"B|ev|3 x 1.500000", "A|ev|3 x 1.500000"}));
}

TEST(EventChain, ProxyForwardsAndClones)
{
    auto log = std::make_shared<EventLog>();
    trace::event_handler_proxy full(std::make_unique<RecordingHandler>(log, "P", 4));
    trace::event_handler_proxy empty(nullptr);
    // A proxy around nothing clones to nothing.
    EXPECT_EQ(empty.clone(), nullptr);
    auto copy = full.clone();
    ASSERT_NE(copy, nullptr);

    trace::scopedHandler a(std::make_unique<trace::event_handler_proxy>(std::move(copy)));
    trace::scopedHandler b(std::make_unique<trace::event_handler_proxy>(nullptr));
    // The null proxy is newest and runs first but logs nothing; the cloned proxy runs last, so its
    // 4 is returned.
    EXPECT_EQ(trace::emit("ev", "%d", 1), 4);
    EXPECT_EQ(log->lines(), (std::vector<std::string>{"P'|ev|1"}));
}
