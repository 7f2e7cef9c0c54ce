#pragma once

#include <memory>
#include <mutex>
#include <utility>

/// Shared ownership of one object together with the mutex that guards it.
/// Whoever holds a `state_ptr` may lock it and then use the object; the
/// object dies with the last holder. Object, mutex and count live in one
/// allocation.
template <class T> class state_ptr {
    struct state {
        template <class... Args>
        explicit state(Args &&...args)
            : object(std::forward<Args>(args)...)
        {
        }
        std::mutex mutex;
        T object;
    };

public:
    /// Access to the object for as long as it lives; holds the mutex.
    class locked {
    public:
        explicit locked(const std::shared_ptr<state> &s)
            : m_state(s)
            , m_lock(s->mutex)
        {
        }
        T &operator*() const { return m_state->object; }
        T *operator->() const { return &m_state->object; }
        T *get() const { return &m_state->object; }

    private:
        std::shared_ptr<state> m_state;
        std::unique_lock<std::mutex> m_lock;
    };

    /// A reference that does not keep the object alive.
    class weak {
    public:
        weak() = default;
        weak(const state_ptr &p)
            : m_state(p.m_state)
        {
        }
        state_ptr lock() const { return state_ptr(m_state.lock()); }
        bool expired() const { return m_state.expired(); }

    private:
        std::weak_ptr<state> m_state;
    };

    state_ptr() = default;

    template <class... Args> static state_ptr make(Args &&...args)
    {
        return state_ptr(std::make_shared<state>(std::forward<Args>(args)...));
    }

    /// Blocks until the object is free. The holder must not be empty.
    locked lock() const { return locked(m_state); }

    explicit operator bool() const { return static_cast<bool>(m_state); }
    long use_count() const { return m_state.use_count(); }
    /// Identity of the shared object, for comparisons.
    const void *identity() const { return m_state.get(); }
    friend bool operator==(const state_ptr &a, const state_ptr &b) { return a.m_state == b.m_state; }

private:
    explicit state_ptr(std::shared_ptr<state> s)
        : m_state(std::move(s))
    {
    }

    std::shared_ptr<state> m_state;
};
