/*
 * Drives a single mailbox, an actor::bundleCore, on the test thread to check where new queues are
 * placed, the order in which queues are drained, how closed queues and channels behave and that a
 * timed wait reports expiry. Each channel set yields a queue, and a channel on it yields an
 * extraction endpoint plus an insertion endpoint wrapped in a methodPoster. Tests post methods
 * that append to ran, close the channels, then call run or extractAndRunMethod and compare ran
 * with the expected order. queueCount reads the mailbox's queue list directly, to see when a queue
 * has been removed.
 */
#include "actor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One channel of the mailbox under test; dropping `extraction` (or the
// whole struct) closes it.
struct testChannel {
    std::shared_ptr<actor::queue> queue;
    std::shared_ptr<actor::channelExtractionEndpoint> extraction;
    // Optional, so that close can drop the poster and its insertion endpoint before the extraction
    // endpoint.
    std::optional<actor::methodPoster> poster;

    void close()
    {
        poster.reset();
        extraction.reset();
    }
};

// Drives a default mailbox on the test thread, one step at a time.
class Mailbox : public ::testing::Test {
protected:
    testChannel open(int position = 1, const std::shared_ptr<actor::queue> &reference = {})
    {
        // Position and reference choose where the new queue sits among the existing ones; the
        // Placement cases list the outcomes.
        auto pair = m_box->createChannelSet(position, reference);
        auto ends = m_box->createChannel(pair.set);
        // Every poster shares m_context, which lives as long as the fixture, so its methods are
        // never dropped for a dead context.
        return { pair.queue, ends.extraction, actor::methodPoster(ends.insertion, m_context) };
    }

    void postName(testChannel &channel, std::string name)
    {
        // Captures this, so the method has to run while the fixture still exists.
        channel.poster->post([this, name] { ran += name; });
    }

    actor::bundleCore &box() { return *m_box; }
    // Uses static_cast, so it relies on the default bundle's container being a queueList.
    std::size_t queueCount() { return static_cast<actor::queueList &>(*m_box->container()).size(); }

    std::string ran;

private:
    std::shared_ptr<actor::bundleCore> m_box
        = std::static_pointer_cast<actor::bundleCore>(actor::makeDefaultBundle());
    std::shared_ptr<int> m_context = std::make_shared<int>(0);
};

struct placementCase {
    const char *label;
    int position;
    const char *reference; // "A", "B", "" (none) or "foreign" (a queue of another mailbox)
    // The letters of the methods in the order run executed them, which is the queue order from
    // front to back.
    const char *order;
};

void PrintTo(const placementCase &c, std::ostream *os)
{
    *os << c.label;
}

class Placement : public Mailbox, public ::testing::WithParamInterface<placementCase> { };

TEST_P(Placement, NewQueueLandsWhereAsked)
{
    const auto &c = GetParam();
    // Both channels open at position 1 with no reference, so b goes after a and the base order is
    // AB.
    auto a = open();
    auto b = open();
    std::shared_ptr<actor::queue> reference;
    // "foreign" takes a queue of a freshly made second mailbox, which this mailbox does not hold.
    if (std::string(c.reference) == "A")
        reference = a.queue;
    else if (std::string(c.reference) == "B")
        reference = b.queue;
    else if (std::string(c.reference) == "foreign")
        reference = actor::makeDefaultBundle()->createChannelSet(1, nullptr).queue;
    auto n = open(c.position, reference);

    postName(a, "A");
    postName(b, "B");
    postName(n, "N");
    // Every channel is closed before run, so run can finish once the queues are drained.
    a.close();
    b.close();
    n.close();
    box().run();
    EXPECT_EQ(ran, c.order);
}

// Position 1 means after the reference and any other value means before it. A reference outside
// this mailbox counts as none: after then goes to the back and before to the front.
INSTANTIATE_TEST_SUITE_P(Mailbox, Placement,
    ::testing::Values(placementCase { "BackWithoutReference", 1, "", "ABN" },
        placementCase { "FrontWithoutReference", 0, "", "NAB" },
        placementCase { "AfterReference", 1, "A", "ANB" }, placementCase { "BeforeReference", 0, "B", "ANB" },
        placementCase { "AnyOtherPositionIsBefore", 7, "A", "NAB" },
        placementCase { "ForeignReferenceAfterGoesBack", 1, "foreign", "ABN" },
        placementCase { "ForeignReferenceBeforeGoesFront", 0, "foreign", "NAB" }),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(Mailbox, HigherQueueIsDrainedFirstEvenWhileItKeepsReceiving)
{
    auto high = open();
    auto low = open();
    postName(low, "l1");
    postName(low, "l2");
    // high was opened first, so it sits ahead of low. Each method posts the next one into high
    // while low already holds two methods.
    high.poster->post([&] {
        ran += "h1";
        high.poster->post([&] {
            ran += "h2";
            postName(high, "h3");
        });
    });

    // Exactly five steps of one method each; every step must report that it found a method.
    for (int step = 0; step < 5; ++step)
        ASSERT_TRUE(box().extractAndRunMethod());
    EXPECT_EQ(ran, "h1h2h3l1l2");
}

TEST_F(Mailbox, ClosedQueueDeliversWhatItHoldsAndIsThenRemoved)
{
    auto channel = open();
    postName(channel, "1");
    postName(channel, "2");
    // Drops the test's own handle on the queue, so that nothing keeps the queue listed once it is
    // closed and empty.
    channel.queue.reset();
    channel.close();
    // Closing leaves the queue listed while it still holds two methods.
    EXPECT_EQ(queueCount(), 1u);

    box().run();
    EXPECT_EQ(ran, "12");
    EXPECT_EQ(queueCount(), 0u);
}

TEST_F(Mailbox, ClosedQueueKeptAsReferenceIsSkippedWithoutWaiting)
{
    auto kept = open();
    // other is placed after kept, and the test keeps holding kept.queue.
    auto other = open(1, kept.queue);
    postName(other, "o");
    kept.close();
    other.close();
    other.queue.reset();

    // Waiting for the kept queue would hang here.
    box().run();
    EXPECT_EQ(ran, "o");
    // kept is closed and empty but still held by the test, so it stays listed.
    EXPECT_EQ(queueCount(), 1u);
}

TEST_F(Mailbox, MethodWhoseContextDiedIsDroppedAndTheLoopGoesOn)
{
    auto channel = open();
    auto context = std::make_shared<int>(1);
    // Uses the same insertion endpoint with a separate context; once that context dies, methods
    // posted through shortLived are dropped instead of run.
    actor::methodPoster shortLived(channel.poster->endpoint(), context);
    // The dropped method holds the last endpoint of another channel of this
    // mailbox: releasing it closes that channel, which takes the mailbox
    // lock, so the drop must happen outside the lock.
    auto other = open();
    shortLived.post([this, held = std::exchange(other.extraction, nullptr)] { ran += "dead"; });
    // The future of this call is expected to end in bad_method_call, because its method is
    // dropped.
    auto result = shortLived.call([] { return 3; });
    postName(channel, "alive");
    context.reset();
    channel.close();
    channel.queue.reset();
    // other is still open only because the dropped method holds its extraction endpoint.
    ASSERT_TRUE(other.poster->isOpen());
    other.poster.reset();
    other.queue.reset();

    box().run();
    EXPECT_EQ(ran, "alive");
    EXPECT_THROW(result.get(), actor::bad_method_call);
    // Both queues are gone: channel's through closing, and other's once the dropped method
    // released its endpoint.
    EXPECT_EQ(queueCount(), 0u);
}

class ClosedChannel : public Mailbox, public ::testing::WithParamInterface<const char *> { };

TEST_P(ClosedChannel, PostingThrowsBadMethodCallAndQueuesNothing)
{
    auto pair = box().createChannelSet(1, nullptr);
    std::shared_ptr<actor::channelRequiredEndpoint> required;
    // Asks for one required endpoint; the channel stays open only while both that endpoint and the
    // extraction endpoint live.
    auto ends = box().createChannel(pair.set, std::span(&required, 1));
    actor::methodPoster poster(ends.insertion, std::make_shared<int>(0));
    ASSERT_TRUE(required);
    ASSERT_TRUE(poster.isOpen());

    if (std::string(GetParam()) == "extraction")
        ends.extraction.reset();
    else
        required.reset();

    EXPECT_FALSE(poster.isOpen());
    EXPECT_THROW(poster.post([] {}), actor::bad_method_call);
    // The same failed post must also be catchable as context::destroyed.
    EXPECT_THROW(poster.post([] {}), context::destroyed);
    EXPECT_TRUE(pair.queue->isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Mailbox, ClosedChannel, ::testing::Values("extraction", "required"),
    [](const auto &info) { return std::string(info.param); });

TEST_F(Mailbox, InsertionIntoAClosedQueueThroughAnOpenChannelIsALogicError)
{
    auto channel = open();
    // Marks the queue closed under the mailbox lock while its channel is still open, a state that
    // insertion rejects.
    box().synchro()->synchronize([&](actor::waitableSynchroProof &) { channel.queue->closed = true; });
    try {
        postName(channel, "x");
        FAIL() << "no exception";
    } catch (const std::logic_error &e) {
        EXPECT_STREQ(e.what(), "Insertion performed on closed queue (all channels should have been closed).");
    }
    EXPECT_TRUE(channel.queue->isEmpty());
}

TEST_F(Mailbox, WaitWithTimeLimitReportsExpiry)
{
    // Starts as true, so the test fails unless wait reports false.
    bool woken = true;
    const auto start = std::chrono::system_clock::now();
    box().synchro()->synchronize([&](actor::waitableSynchroProof &proof) {
        // wait returns false when the deadline passes without a wake-up, and nothing notifies
        // here.
        woken = proof.wait(start + std::chrono::milliseconds(50));
    });
    EXPECT_FALSE(woken);
    EXPECT_GE(std::chrono::system_clock::now() - start, std::chrono::milliseconds(50));
}

} // namespace
