/*
 * Tests how visitor_value_handler reports values. Each report asks the handler chain for a visitor
 * through value_visitor_new and walks down the chained keys with enter. It then passes the
 * operator as the value's key, climbs back out with leave, and releases the visitor through
 * value_visitor_delete. VisitorHandler answers with a test visitor, LoggingVisitor records the
 * calls as text, and Tally sums counts per key path for instanceCounter. The recursive_string_map
 * tests check visit order, declined subtrees and copy semantics.
 */
#include "RecordingHandler.h"

#include "instanceCounter.h"
#include "value_handler.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string_view>

using tracetest::LoggingVisitor;
using tracetest::VisitorHandler;
using Calls = std::vector<std::string>;

namespace tracetest {

class CountedThing
{
    // The Tally test shows the effect: every construction, copy or move adds one under
    // object_count and the type name, and every destruction takes one back.
    trace::instanceCounter<CountedThing> m_counter;
};

/// Sums "+" values per key path, the way a live-instance monitor would.
class Tally : public recursive_string_map::visitor
{
public:
    std::map<std::string, long> totals;

    bool enter(std::string_view key) override
    {
        m_path.emplace_back(key);
        return true;
    }
    void leave() override { m_path.pop_back(); }
    void value(std::string_view op, std::int32_t v) override { add(op, v); }
    void value(std::string_view op, std::int64_t v) override { add(op, v); }
    void value(std::string_view, std::string_view) override {}

private:
    // Joins the open keys with '/', so object_count then tracetest::CountedThing gives
    // object_count/tracetest::CountedThing. A failed ASSERT_EQ here only returns from add, so a
    // value under any other operator is not summed.
    void add(std::string_view op, long v)
    {
        ASSERT_EQ(op, "+");
        std::string key;
        for (const auto& part : m_path)
            key += (key.empty() ? "" : "/") + part;
        totals[key] += v;
    }
    std::vector<std::string> m_path;
};

}

TEST(ValueTrace, ReportsEachOperatorUnderTheKeyPath)
{
    LoggingVisitor v;
    auto handler = std::make_unique<VisitorHandler>(&v);
    VisitorHandler* raw = handler.get();
    trace::scopedHandler installed(std::move(handler));

    trace::detail::visitor_value_handler("object_count")["xavRecording"] += std::int32_t{1};
    trace::detail::visitor_value_handler("settings")["name"] = std::string_view("abc");
    trace::detail::visitor_value_handler("big") = std::int64_t{1} << 40;

    // LoggingVisitor writes the operator as the key. So '+' with 1 prints as 'value +=1', and '='
    // prints as '=='. 64-bit values carry an L suffix and strings are quoted.
    EXPECT_EQ(v.calls, (Calls{"enter object_count", "enter xavRecording", "value +=1", "leave", "leave",
                              "enter settings", "enter name", "value =='abc'", "leave", "leave",
                              "enter big", "value ==1099511627776L", "leave"}));
    // Each of the three reports releases the visitor it was handed, exactly once.
    EXPECT_EQ(raw->deleted, (std::vector<void*>(3, &v)));
}

TEST(ValueTrace, DeclinedKeyGetsNoValueAndNoLeave)
{
    LoggingVisitor v;
    v.refuse = {"object_count", "skip"};
    trace::scopedHandler installed(std::make_unique<VisitorHandler>(&v));

    trace::detail::visitor_value_handler("object_count")["x"] += std::int32_t{1};
    trace::detail::visitor_value_handler("kept")["skip"]["deeper"] += std::int32_t{1};

    // A refused key gets neither its value nor a leave, and nothing below it is entered; the
    // enclosing kept is still left once.
    EXPECT_EQ(v.calls, (Calls{"refuse object_count", "enter kept", "refuse skip", "leave"}));
}

TEST(ValueTrace, LastHandlerToAnswerWins)
{
    LoggingVisitor older;
    LoggingVisitor newer;
    trace::scopedHandler first(std::make_unique<VisitorHandler>(&older));
    trace::scopedHandler second(std::make_unique<VisitorHandler>(&newer));

    trace::detail::visitor_value_handler("n") += std::int32_t{2};

    // The chain runs newest first, so the oldest handler writes last.
    EXPECT_EQ(older.calls, (Calls{"enter n", "value +=2", "leave"}));
    EXPECT_TRUE(newer.calls.empty());
}

TEST(ValueTrace, NestedMapIsLiftedUnderTheOperator)
{
    recursive_string_map::map m;
    m.set("a", std::int32_t{1});
    m.child("sub").set("b", std::string("t"));
    m.child("sub").set("c", std::int64_t{5});

    LoggingVisitor v;
    trace::scopedHandler installed(std::make_unique<VisitorHandler>(&v));
    // A map value is walked under the operator. Its keys come in order, each leaf is reported with
    // '+', and sub's children are entered as nested keys inside root.
    trace::detail::visitor_value_handler("root") += m;

    EXPECT_EQ(v.calls, (Calls{"enter root", "enter a", "value +=1", "leave", "enter sub", "enter b", "value +='t'",
                              "leave", "enter c", "value +=5L", "leave", "leave", "leave"}));
}

TEST(ValueTrace, InstanceCounterCountsLiveObjectsByTypeName)
{
    tracetest::Tally tally;
    trace::scopedHandler installed(std::make_unique<VisitorHandler>(&tally));
    {
        tracetest::CountedThing a;
        // b copies a and c is move-constructed from b, which makes three live objects; the
        // assignment a = c adds none.
        tracetest::CountedThing b(a);
        tracetest::CountedThing c(std::move(b));
        a = c;
        EXPECT_EQ(tally.totals["object_count/tracetest::CountedThing"], 3);
    }
    EXPECT_EQ(tally.totals["object_count/tracetest::CountedThing"], 0);
    EXPECT_EQ(tally.totals.size(), 1u);
    EXPECT_STREQ(trace::typeName<tracetest::CountedThing>(), "tracetest::CountedThing");
}

namespace tracetest {

class ThrowingLeaveVisitor : public LoggingVisitor
{
public:
    // Fails in leave, the last visitor call of a report.
    void leave() override { throw std::runtime_error("listener failed in leave"); }
};

/// Hands out its visitor, then fails when asked to release it.
class ThrowingDeleteHandler : public VisitorHandler
{
public:
    using VisitorHandler::VisitorHandler;
    int handle(const char* event, const char* format, va_list args) override
    {
        if (std::string_view(event) == "value_visitor_delete")
            throw std::runtime_error("listener failed in delete");
        return VisitorHandler::handle(event, format, args);
    }
};

}

// A listener's failure while a value report ends must not end the program.
TEST(ValueTrace, ListenerThatThrowsAtTheEndIsContained)
{
    tracetest::ThrowingLeaveVisitor failingLeave;
    auto handler = std::make_unique<VisitorHandler>(&failingLeave);
    VisitorHandler* raw = handler.get();
    {
        trace::scopedHandler installed(std::move(handler));
        trace::detail::visitor_value_handler("object_count")["thing"] += std::int32_t{1};
        // Although leave throws, the report returns normally and still releases the visitor.
        EXPECT_EQ(raw->deleted, std::vector<void*>{&failingLeave}) << "the visitor is still released";
    }

    LoggingVisitor v;
    trace::scopedHandler installed(std::make_unique<tracetest::ThrowingDeleteHandler>(&v));
    // Here the release itself throws; the report still makes all its calls and no exception leaves
    // it.
    trace::detail::visitor_value_handler("object_count")["thing"] += std::int32_t{-1};
    EXPECT_EQ(v.calls, (Calls{"enter object_count", "enter thing", "value +=-1", "leave", "leave"}));
}

TEST(RecursiveStringMap, VisitsInKeyOrderAndSkipsDeclinedSubtrees)
{
    recursive_string_map::map m;
    m.set("z", std::int32_t{1});
    m.child("b").set("x", std::int32_t{2});
    m.child("a").set("y", std::int32_t{3});

    LoggingVisitor v;
    v.refuse = {"b"};
    m.visit(v);
    // Child maps and values are visited together in key order: a, then b, then z. Refusing b skips
    // x=2 and b's leave.
    EXPECT_EQ(v.calls, (Calls{"enter a", "value y=3", "leave", "refuse b", "value z=1"}));
}

TEST(RecursiveStringMap, CopiesAreDeepAndLeavesAndChildrenReplaceEachOther)
{
    recursive_string_map::map m;
    m.child("k").set("inner", std::int32_t{1});
    recursive_string_map::map copy = m;
    copy.child("k").set("inner", std::int32_t{2});
    // Changing the copy's nested value leaves the original's at 1, so child maps are copied, not
    // shared.
    EXPECT_EQ(std::get<std::int32_t>(*m.findChild("k")->findValue("inner")), 1);

    // Setting a value on a key that holds a child map drops the map; the later child call does the
    // reverse and leaves an empty map in place of the value.
    m.set("k", std::string("leaf"));
    EXPECT_EQ(m.findChild("k"), nullptr);
    EXPECT_EQ(std::get<std::string>(*m.findValue("k")), "leaf");
    m.child("k");
    EXPECT_EQ(m.findValue("k"), nullptr);
    EXPECT_TRUE(m.findChild("k")->empty());
}
