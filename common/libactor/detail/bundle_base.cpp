/*
 * Implements the mailbox behind the actors, with every step guarded by one synchroBlock lock.
 * Calls go from channelCore::insert into a channel set's queue, and bundleCore's loop takes them
 * out through queueList in priority order. A queue closes when its channelSet dies, which happens
 * once the last channel core holding that set closes. queueList removes closed queues that nothing
 * else references, and it throws noMoreMessages when no open queue is left, which ends run.
 * Objects whose destructors may take the lock are moved out and released only after the lock is
 * let go.
 */
#include "bundle_base.h"

#include "interruption.h"
#include "scope.h"

#include <algorithm>

namespace context {

const char *destroyed::what() const noexcept
{
    return "The object of the call no longer exists";
}

} // namespace context

namespace actor {

waitableSynchroProof::~waitableSynchroProof() = default;
synchroBlock::~synchroBlock() = default;
queue::~queue() = default;
queueContainer::~queueContainer() = default;
bundle::~bundle() = default;

queueContainer::noMoreMessages::noMoreMessages()
    : std::runtime_error("No more queues in container can have messages")
{
}

void queueContainer::extractCall(std::function<void()> &out, waitableSynchroProof &proof)
{
    leftovers later;
    extractCall(out, proof, later);
}

void queueContainer::extractCall(std::function<void()> &out, waitableSynchroProof &proof, leftovers &later)
{
    method next;
    extract(next, proof);
    // The method passes only if its context can still be locked. The context is kept in `later` so
    // that, if this was its last reference, it is released after the lock.
    later.context = next.context.lock();
    if (later.context)
        out = std::move(next.call);
    else
        later.dropped = std::move(next);
}

void queueList::extract(method &out, waitableSynchroProof &proof)
{
    for (;;) {
        // Reset on every sweep; it becomes true when any open queue is seen, even an empty one.
        m_mustWait = false;
        for (auto it = m_queues.begin(); it != m_queues.end();) {
            queue &q = **it;
            // List order is priority order, so the first non-empty queue wins. A closed queue
            // still hands out the methods it holds.
            if (!q.isEmpty()) {
                q.pop(out, proof);
                return;
            }
            if (!q.closed) {
                m_mustWait = true;
                ++it;
            } else if (it->use_count() == 1) {
                it = m_queues.erase(it);
            } else {
                // Still kept as a placement reference: skipped, not waited for.
                ++it;
            }
        }
        if (!m_mustWait)
            throw noMoreMessages();
        // Every open queue is empty, so sleep until a synchronize wakes the waiters, then sweep
        // again from the front.
        proof.wait(std::nullopt);
    }
}

void queueList::insertQueue(std::shared_ptr<queue> q, const std::shared_ptr<queue> &reference, bool after)
{
    // A null reference, or one no longer in the list, places the new queue at the front or back
    // instead.
    const auto found = reference ? std::find(m_queues.begin(), m_queues.end(), reference) : m_queues.end();
    if (found == m_queues.end()) {
        if (after)
            m_queues.push_back(std::move(q));
        else
            m_queues.push_front(std::move(q));
        return;
    }
    m_queues.insert(after ? std::next(found) : found, std::move(q));
}

channelSet::channelSet(std::shared_ptr<queue> q, std::shared_ptr<synchroBlock> sync)
    : m_queue(std::move(q))
    , m_sync(std::move(sync))
{
}

channelSet::~channelSet()
{
    // Because synchronize wakes the waiters afterwards, an extract sleeping on this queue sweeps
    // again and may then throw noMoreMessages.
    m_sync->synchronize([this](waitableSynchroProof &) { m_queue->closed = true; });
}

channelCore::channelCore(std::shared_ptr<synchroBlock> sync, std::shared_ptr<channelSet> set)
    : m_sync(std::move(sync))
    , m_set(std::move(set))
{
}

void channelCore::insert(method m)
{
    m_sync->synchronize([&](waitableSynchroProof &proof) {
        if (!m_set)
            throw bad_method_call();
        const auto &q = m_set->ownedQueue();
        if (q->closed)
            throw std::logic_error(
                "Insertion performed on closed queue (all channels should have been closed).");
        q->push(std::move(m), proof);
    });
}

void channelCore::close() noexcept
{
    // The set may die with this reference; its destructor takes the lock
    // itself, so it must run after ours is released.
    std::shared_ptr<channelSet> released;
    m_sync->synchronize([&](waitableSynchroProof &) { released = std::move(m_set); });
}

bool channelCore::isOpen() const
{
    bool open = false;
    m_sync->synchronize([&](waitableSynchroProof &) { open = m_set != nullptr; });
    return open;
}

channelEndpoint::channelEndpoint(std::shared_ptr<channelCore> core)
    : m_core(std::move(core))
{
}

channelEndpoint::~channelEndpoint()
{
    // Any single endpoint dying closes the channel for all of them, since they share the core.
    m_core->close();
}

bundleCore::bundleCore(std::shared_ptr<queueContainer> container, std::shared_ptr<synchroBlock> sync)
    : m_container(std::move(container))
    , m_sync(std::move(sync))
{
}

void bundleCore::run()
{
    while (extractAndRunMethod()) { }
}

channelSetPair bundleCore::createChannelSet(int position, const std::shared_ptr<queue> &reference)
{
    auto q = std::make_shared<methodQueue>();
    m_sync->synchronize(
        [&](waitableSynchroProof &) { m_container->insertQueue(q, reference, position == 1); });
    // The queue is returned as well so later sets can be placed relative to it; while held,
    // queueList will not erase it.
    return { std::make_shared<channelSet>(q, m_sync), q };
}

channelEndpoints bundleCore::createChannel(
    const std::shared_ptr<channelSet> &set, std::span<std::shared_ptr<channelRequiredEndpoint>> slots)
{
    if (!set)
        throw std::invalid_argument("A channel needs a channel set");
    auto core = std::make_shared<channelCore>(m_sync, set);
    // Both ends and each required endpoint share one core.
    channelEndpoints ends { std::make_shared<channelInsertionEndpoint>(core),
        std::make_shared<channelExtractionEndpoint>(core) };
    for (auto &slot : slots)
        slot = std::make_shared<channelRequiredEndpoint>(core);
    return ends;
}

bool bundleCore::extractAndRunMethod()
{
    // Checked between calls, so a stop request ends the loop before the next method and never
    // during one.
    interruption_point();
    std::function<void()> call;
    try {
        // `later` lives inside the try block, so contexts and dropped calls are destroyed after
        // synchronize has released the lock.
        queueContainer::leftovers later;
        m_sync->synchronize(
            [&](waitableSynchroProof &proof) { m_container->extractCall(call, proof, later); });
    } catch (const queueContainer::noMoreMessages &) {
        return false;
    }
    // An empty call is a method dropped because its context died; the loop still goes on.
    if (call) {
        trace::scope invoke("method_invoke");
        // Runs outside the lock, so the method may post to this mailbox; its exceptions leave
        // through run.
        call();
    }
    return true;
}

} // namespace actor
