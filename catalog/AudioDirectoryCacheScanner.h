#pragma once

#include "AudioDirectoryScannerBase.h"

#include <thread>

class RecordingsCache;

/// Replays the cached records of the cache's root that pass the filter, so a
/// table is refilled before the slow source has been walked.
class AudioDirectoryCacheScanner final : public AudioDirectoryScannerBase {
    Q_OBJECT

public:
    AudioDirectoryCacheScanner(std::shared_ptr<RecordingsCache> cache,
        std::shared_ptr<RecordingsFilter> filter, QObject *parent = nullptr);
    ~AudioDirectoryCacheScanner() override;

protected:
    /// The path is not used: the cache's own root is. False without a cache.
    bool beginScan(const std::string &path) override;
    void endScan() override;

private:
    void replay(std::stop_token stop);

    const std::shared_ptr<RecordingsCache> m_cache;
    const std::shared_ptr<RecordingsFilter> m_replayFilter;
    std::jthread m_thread;
};
