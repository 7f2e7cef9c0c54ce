#pragma once

#include "AudioDirectoryScanner.h"
#include "enumerateDirectory.h"

#include <QObject>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace scantest {

/// Collects what a scanner emits, on whichever thread emits it.
class ScanRecorder {
public:
    explicit ScanRecorder(AudioDirectoryScanner &scanner)
    {
        m_connection = QObject::connect(&scanner, &AudioDirectoryScanner::processRecording,
                                        [this](const RecordingInfo &record) {
                                            std::function<void(const RecordingInfo &)> hook;
                                            {
                                                std::lock_guard lock(m_lock);
                                                m_records.push_back(record);
                                                hook = m_hook;
                                            }
                                            if (hook)
                                                hook(record);
                                        });
    }
    ~ScanRecorder() { QObject::disconnect(m_connection); }

    /// Runs on the emitting thread after each record is stored.
    void onRecord(std::function<void(const RecordingInfo &)> hook)
    {
        std::lock_guard lock(m_lock);
        m_hook = std::move(hook);
    }

    std::vector<RecordingInfo> records() const
    {
        std::lock_guard lock(m_lock);
        return m_records;
    }

    /// The record reported last for `path`, if any.
    std::optional<RecordingInfo> last(const QString &path) const
    {
        std::lock_guard lock(m_lock);
        const auto found = std::find_if(
            m_records.rbegin(), m_records.rend(), [&](const RecordingInfo &r) { return r.path == path; });
        if (found == m_records.rend())
            return std::nullopt;
        return *found;
    }

    std::size_t count(const QString &path) const
    {
        std::lock_guard lock(m_lock);
        return static_cast<std::size_t>(
            std::count_if(m_records.begin(), m_records.end(), [&](const RecordingInfo &r) { return r.path == path; }));
    }

private:
    mutable std::mutex m_lock;
    std::vector<RecordingInfo> m_records;
    std::function<void(const RecordingInfo &)> m_hook;
    QMetaObject::Connection m_connection;
};

/// Polls until `done` holds; false when the (generous) limit passes first.
inline bool eventually(const std::function<bool()> &done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

/// Starts a scan and waits until the source has delivered everything, then stops it.
inline bool scanToEnd(AudioDirectoryScanner &scanner, const std::string &root)
{
    if (!scanner.start(root))
        return false;
    const bool finished = eventually([&] { return !scanner.isScanning(); });
    scanner.stop();
    return finished;
}

/// The files below `root` in the order the walk of a scan lists them.
inline std::vector<std::string> walkOrder(const std::string &root)
{
    struct Collector : dirmonitor::directoryVisitor {
        std::vector<std::string> files;
        void visitFiles(std::shared_ptr<dirmonitor::pathList> batch) override
        {
            files.insert(files.end(), batch->begin(), batch->end());
        }
        bool visitDirectory(const std::string &) override { return true; }
        void visitEnd() override {}
    } collector;
    dirmonitor::enumerateFolders({std::filesystem::path(root)}, collector);
    return collector.files;
}

} // namespace scantest
