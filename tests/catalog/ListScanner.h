/*
 * Test doubles for the scanner base. When a scan begins, ListScanner plays back a fixed list of
 * records on its own jthread, and ScanLog keeps the start and join events of several scanners,
 * under a mutex, in the order they happened. beginScan logs first and then either refuses
 * (failStart) or starts the thread. The thread emits records until a stop is requested, then calls
 * finishScan unless endless is set, in which case it idles until stopped.
 */
#pragma once

#include "AudioDirectoryScannerBase.h"

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace catalogtest {

/// Shared log of what the test scanners were asked to do, in order.
struct ScanLog {
    std::mutex lock;
    std::vector<std::string> events;

    void add(std::string event)
    {
        std::lock_guard guard(lock);
        events.push_back(std::move(event));
    }
    // Returns a copy taken under the lock, so it can be read while scanners still append.
    std::vector<std::string> copy()
    {
        std::lock_guard guard(lock);
        return events;
    }
};

/// A source that emits a fixed list of records from its own thread, then
/// either finishes or (endless) keeps scanning until stopped.
class ListScanner final : public AudioDirectoryScannerBase {
public:
    ListScanner(std::string name, std::vector<RecordingInfoPtr> records, ScanLog *log = nullptr)
        : AudioDirectoryScannerBase(nullptr)
        , m_name(std::move(name))
        , m_records(std::move(records))
        , m_log(log)
    {
    }
    // stop runs here while the derived part still exists; once the base destructor runs, this
    // class's endScan can no longer be reached.
    ~ListScanner() override { stop(); }

    bool failStart = false;
    bool endless = false;

    using AudioDirectoryScannerBase::lineNameMode;
    using AudioDirectoryScannerBase::root;

protected:
    bool beginScan(const std::string &path) override
    {
        if (m_log)
            m_log->add(m_name + " start " + path);
        if (failStart)
            return false;
        m_thread = std::jthread([this](std::stop_token stop) {
            for (const auto &r : m_records) {
                if (stop.stop_requested())
                    break;
                emitRecording(r);
            }
            // An endless scanner stays running, polling every 2 ms, until endScan asks it to stop.
            while (endless && !stop.stop_requested())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (!endless)
                finishScan();
        });
        return true;
    }

    void endScan() override
    {
        // endScan joins the thread before logging "joined", so no record is emitted after it
        // returns.
        if (m_thread.joinable()) {
            m_thread.request_stop();
            m_thread.join();
            if (m_log)
                m_log->add(m_name + " joined");
        }
    }

private:
    std::string m_name;
    std::vector<RecordingInfoPtr> m_records;
    ScanLog *m_log;
    std::jthread m_thread;
};

} // namespace catalogtest
