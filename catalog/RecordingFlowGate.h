#pragma once

#include <condition_variable>
#include <mutex>

/// Bounds how many records a scan has handed over that the receiving thread
/// has not taken yet, so a fast source waits for a slow user interface instead
/// of filling the receiver's event queue with copies. Any thread.
class RecordingFlowGate {
public:
    explicit RecordingFlowGate(int capacity);

    /// Source side: waits until fewer than `capacity` records are in flight,
    /// or the gate is closed, then counts `records` more (a batch may pass
    /// the capacity by its own size).
    void enter(int records = 1);
    /// Receiver side: `records` records were taken.
    void leave(int records = 1);
    /// Lets every waiter and every later record through, so a scan that is
    /// being stopped never waits for a receiver that is waiting for it.
    void close();

    int inFlight() const;

private:
    const int m_capacity;
    mutable std::mutex m_lock;
    std::condition_variable m_room;
    int m_inFlight = 0;
    bool m_closed = false;
};
