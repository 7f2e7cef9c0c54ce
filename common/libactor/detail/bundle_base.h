#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>

namespace context {

/// The object that a call was meant for no longer exists.
class destroyed : public std::exception {
public:
    const char *what() const noexcept override;
};

} // namespace context

namespace actor {

/// Posting through a channel that has been closed.
class bad_method_call : public context::destroyed { };

/// One queued call. It runs only while `context` is alive.
struct method {
    std::weak_ptr<void> context;
    std::function<void()> call;
};

/// Tag standing for "the mailbox lock is held".
class synchroProof { };

/// Proof that the mailbox lock is held, able to wait on the mailbox
/// condition. Lives on the stack of the thread that took the lock.
class waitableSynchroProof {
public:
    explicit waitableSynchroProof(synchroProof &proof) noexcept
        : m_proof(proof)
    {
    }
    waitableSynchroProof(const waitableSynchroProof &) = delete;
    waitableSynchroProof &operator=(const waitableSynchroProof &) = delete;

    /// Releases the lock until woken (or until `until` passed: then false)
    /// and takes it again. An interruption point.
    virtual bool wait(std::optional<std::chrono::system_clock::time_point> until) = 0;
    virtual ~waitableSynchroProof();

    synchroProof &proof() const noexcept { return m_proof; }

private:
    synchroProof &m_proof;
};

/// The lock and condition of one mailbox.
class synchroBlock {
public:
    /// Runs `f` under the lock, then wakes every waiter (not when `f`
    /// throws). Any thread; not re-entrant.
    virtual void synchronize(const std::function<void(waitableSynchroProof &)> &f) = 0;
    virtual ~synchroBlock();
};

/// A queue of methods inside a mailbox; every operation needs the mailbox lock.
class queue {
public:
    virtual void push(method m, waitableSynchroProof &proof) = 0;
    /// Waits while the queue is empty.
    virtual void pop(method &out, waitableSynchroProof &proof) = 0;
    virtual bool isEmpty() const = 0;
    virtual ~queue();

    /// Set once, when the queue's channel set goes away; under the mailbox lock.
    bool closed = false;
};

/// First-in-first-out queue over a standard sequence container of methods.
template <class Container> class queueT : public queue {
public:
    void push(method m, waitableSynchroProof &) override { m_methods.push_back(std::move(m)); }

    void pop(method &out, waitableSynchroProof &proof) override
    {
        while (m_methods.empty())
            proof.wait(std::nullopt);
        out = std::move(m_methods.front());
        m_methods.pop_front();
    }

    bool isEmpty() const override { return m_methods.empty(); }

private:
    Container m_methods;
};

using methodQueue = queueT<std::list<method>>;

/// The queues of a mailbox in priority order.
class queueContainer {
public:
    /// Thrown by extract when no queue can ever produce a method again;
    /// ends the run loop and never reaches users.
    class noMoreMessages : public std::runtime_error {
    public:
        noMoreMessages();
    };

    /// Takes the next method by priority, waiting while open queues are all
    /// empty. Under the lock.
    virtual void extract(method &out, waitableSynchroProof &proof) = 0;
    /// Puts `q` directly after (`after`) or before `reference`; without it
    /// in the container, at the back (`after`) or the front.
    virtual void insertQueue(std::shared_ptr<queue> q, const std::shared_ptr<queue> &reference, bool after)
        = 0;
    virtual ~queueContainer();

    /// What an extraction leaves for its caller to release after the lock:
    /// destructors of contexts and of dropped calls may take it themselves.
    struct leftovers {
        std::shared_ptr<void> context;
        method dropped;
    };

    /// extract, then hand out the call only when its context is still
    /// alive; a method whose context died is dropped.
    void extractCall(std::function<void()> &out, waitableSynchroProof &proof);
    void extractCall(std::function<void()> &out, waitableSynchroProof &proof, leftovers &later);
};

class queueList : public queueContainer {
public:
    void extract(method &out, waitableSynchroProof &proof) override;
    void insertQueue(std::shared_ptr<queue> q, const std::shared_ptr<queue> &reference, bool after) override;

    /// Number of queues still in the list (test aid). Under the lock.
    std::size_t size() const noexcept { return m_queues.size(); }

private:
    std::list<std::shared_ptr<queue>> m_queues;
    bool m_mustWait = false;
};

/// Owns one queue of a mailbox; the queue closes when the set goes away.
class channelSet {
public:
    channelSet(std::shared_ptr<queue> q, std::shared_ptr<synchroBlock> sync);
    /// Closes the queue under the mailbox lock (so a waiting receiver wakes).
    /// Must not run while the calling thread holds that lock.
    ~channelSet();
    channelSet(const channelSet &) = delete;
    channelSet &operator=(const channelSet &) = delete;

    const std::shared_ptr<queue> &ownedQueue() const noexcept { return m_queue; }

private:
    std::shared_ptr<queue> m_queue;
    std::shared_ptr<synchroBlock> m_sync;
};

/// One channel into a channel set's queue; open until its first endpoint dies.
class channelCore {
public:
    channelCore(std::shared_ptr<synchroBlock> sync, std::shared_ptr<channelSet> set);
    channelCore(const channelCore &) = delete;
    channelCore &operator=(const channelCore &) = delete;

    /// Queues `m`. Any thread. Throws bad_method_call when the channel is
    /// closed, std::logic_error when its queue closed under an open channel.
    void insert(method m);
    /// Drops the channel's hold on its set. Any thread; idempotent.
    void close() noexcept;
    /// Any thread.
    bool isOpen() const;

private:
    std::shared_ptr<synchroBlock> m_sync;
    std::shared_ptr<channelSet> m_set;
};

/// A handle on a channel; destroying it closes the channel.
class channelEndpoint {
public:
    explicit channelEndpoint(std::shared_ptr<channelCore> core);
    virtual ~channelEndpoint();
    channelEndpoint(const channelEndpoint &) = delete;
    channelEndpoint &operator=(const channelEndpoint &) = delete;

    channelCore &core() const noexcept { return *m_core; }

private:
    std::shared_ptr<channelCore> m_core;
};

/// Held by the senders.
class channelInsertionEndpoint : public channelEndpoint {
public:
    using channelEndpoint::channelEndpoint;
};

/// Held by the receiving side (normally the actor's state).
class channelExtractionEndpoint : public channelEndpoint {
public:
    using channelEndpoint::channelEndpoint;
};

/// Further holders whose death must close the channel too.
class channelRequiredEndpoint : public channelEndpoint {
public:
    using channelEndpoint::channelEndpoint;
};

struct channelSetPair {
    std::shared_ptr<channelSet> set;
    /// Keep only to serve as the reference of later channel sets.
    std::shared_ptr<actor::queue> queue;
};

struct channelEndpoints {
    std::shared_ptr<channelInsertionEndpoint> insertion;
    std::shared_ptr<channelExtractionEndpoint> extraction;
};

/// A mailbox.
class bundle {
public:
    /// Runs methods until none can come any more. Actor thread only.
    virtual void run() = 0;
    /// A new queue with its channel set, placed after `reference` when
    /// `position` is 1, before it otherwise (see queueContainer::insertQueue).
    virtual channelSetPair createChannelSet(int position, const std::shared_ptr<queue> &reference) = 0;
    /// A new channel into `set`'s queue; each element of `slots` receives a
    /// required endpoint of it. Any thread.
    virtual channelEndpoints createChannel(const std::shared_ptr<channelSet> &set,
        std::span<std::shared_ptr<channelRequiredEndpoint>> slots = {})
        = 0;
    virtual ~bundle();
};

class bundleCore : public bundle {
public:
    bundleCore(std::shared_ptr<queueContainer> container, std::shared_ptr<synchroBlock> sync);

    void run() override;
    /// Takes the mailbox lock, so it may be called from any thread, also
    /// while the loop runs.
    channelSetPair createChannelSet(int position, const std::shared_ptr<queue> &reference) override;
    channelEndpoints createChannel(const std::shared_ptr<channelSet> &set,
        std::span<std::shared_ptr<channelRequiredEndpoint>> slots = {}) override;

    /// Takes and runs one method; false when no more can come. Actor thread only.
    bool extractAndRunMethod();

    const std::shared_ptr<queueContainer> &container() const noexcept { return m_container; }
    const std::shared_ptr<synchroBlock> &synchro() const noexcept { return m_sync; }

private:
    std::shared_ptr<queueContainer> m_container;
    std::shared_ptr<synchroBlock> m_sync;
};

} // namespace actor
