#pragma once

#include "AnalysisConfiguration.h"
#include "RecordingAnalysisResult.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <functional>
#include <vector>

/// Analyses a list of recordings on a pool of its own threads, one
/// recording per job, and reports each result as it is done (in completion
/// order). The pool keeps one hardware thread free for the user interface.
class AnalysisRun {
public:
    struct Callbacks {
        /// One recording is done: its result, and an empty `problem`, or the
        /// message why it could not be analysed (the result then holds no
        /// values). `index` is its place in the list. Called on a pool
        /// thread, from several at once; must not throw.
        std::function<void(std::size_t index, const RecordingAnalysisResult &result, const QString &problem)>
            recordingProcessed;
        /// finished / total, after `recordingProcessed`. Pool threads; values
        /// from two threads may arrive out of order.
        std::function<void(float share)> progress;
        /// Polled before each job and every few thousand samples within one;
        /// true skips every job not yet started and ends the running ones at
        /// their next poll, unreported (e.g. the owning task's terminate
        /// request). Pool threads.
        std::function<bool()> stopRequested;
    };

    /// max(1, hardware threads - 1).
    static unsigned defaultThreadCount();

    AnalysisRun(AnalysisConfiguration configuration, std::vector<RecordingInfoPtr> recordings,
                unsigned threads = defaultThreadCount());

    /// Runs every job (or skips them once a stop is requested) and returns
    /// when all threads have been joined. Call once, from one thread.
    void run(const Callbacks &callbacks);
    /// Jobs not yet started are skipped; running ones end at their next
    /// poll, unreported. Any thread.
    void requestStop() { m_stop = true; }

private:
    void work(const Callbacks &callbacks);
    bool stopping(const Callbacks &callbacks) const;

    AnalysisConfiguration m_configuration;
    std::vector<RecordingInfoPtr> m_recordings;
    unsigned m_threads;
    std::atomic<bool> m_stop{false};
    std::atomic<std::size_t> m_next{0};
    std::atomic<std::size_t> m_finished{0};
};
