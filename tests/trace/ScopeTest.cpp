/*
 * Tests trace::scope, which tells the installed handler about a scope_enter with its name when it
 * is built and a scope_exit with its name and a flag when it is destroyed. It also keeps current()
 * pointing at the innermost open scope and links each scope to the one enclosing it.
 * RecordingHandler turns those events into log lines, so each test checks both the order of the
 * lines and where current() points afterwards.
 */
#include "RecordingHandler.h"

#include "scope.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

using tracetest::EventLog;
using tracetest::RecordingHandler;

namespace {

// Refuses every scope_enter by throwing, so the scope's constructor fails once this handler has
// been called.
class ThrowingHandler : public trace::event_handler_base
{
public:
    int handle(const char* event, const char*, va_list) override
    {
        if (std::strcmp(event, "scope_enter") == 0)
            throw std::runtime_error("refused");
        return 0;
    }
};

}

TEST(Scope, NestedScopesReportInOrderAndRestoreTheSlot)
{
    auto log = std::make_shared<EventLog>();
    trace::scopedHandler h(std::make_unique<RecordingHandler>(log, "H"));
    {
        trace::scope outer("outer");
        EXPECT_EQ(outer.enclosing(), nullptr);
        {
            trace::scope inner("inner");
            EXPECT_EQ(trace::scope::current(), &inner);
            EXPECT_EQ(inner.enclosing(), &outer);
        }
        EXPECT_EQ(trace::scope::current(), &outer);
    }
    EXPECT_EQ(trace::scope::current(), nullptr);
    // Each exit line carries the name and the flag 0 for leaving normally, and exits come
    // innermost first.
    EXPECT_EQ(log->lines(), (std::vector<std::string>{"H|scope_enter|outer", "H|scope_enter|inner",
                                                      "H|scope_exit|inner,0", "H|scope_exit|outer,0"}));
}

TEST(Scope, LeftByExceptionReportsOne)
{
    auto log = std::make_shared<EventLog>();
    trace::scopedHandler h(std::make_unique<RecordingHandler>(log, "H"));
    try {
        trace::scope s("failing");
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
        // A scope opened while handling an exception is not left by one.
        trace::scope inCatch("in_catch");
    }
    EXPECT_EQ(log->lines(), (std::vector<std::string>{"H|scope_enter|failing", "H|scope_exit|failing,1",
                                                      "H|scope_enter|in_catch", "H|scope_exit|in_catch,0"}));
    EXPECT_EQ(trace::scope::current(), nullptr);
}

TEST(Scope, RecordsTheCallersLocation)
{
    // A scope's location defaults to where it is declared, so the expected line is the one holding
    // the declaration just below.
    const unsigned line = __LINE__ + 1;
    trace::scope s("here");
    EXPECT_EQ(s.line(), line);
    EXPECT_NE(std::strstr(s.file(), "ScopeTest.cpp"), nullptr);
    EXPECT_NE(std::strstr(s.function(), "RecordsTheCallersLocation"), nullptr);

    trace::scope explicitLocation(std::source_location::current(), "explicit");
    EXPECT_STREQ(explicitLocation.name(), "explicit");
}

TEST(Scope, ThrowingEnterHandlerLeavesTheSlotAsItWas)
{
    // outer opens before ThrowingHandler is installed, so its own scope_enter succeeds; only the
    // inner scope is refused.
    trace::scope outer("outer");
    trace::scopedHandler h(std::make_unique<ThrowingHandler>());
    EXPECT_THROW({ trace::scope s("refused"); }, std::runtime_error);
    EXPECT_EQ(trace::scope::current(), &outer);
}
