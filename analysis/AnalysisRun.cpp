/*
 * Runs analyseRecording over a shared list on a pool of std::jthreads that pull indexes from an
 * atomic counter, so no recording is taken by two threads. Each worker checks the stop flag and
 * the stop callback before every job, and passes the same test into the analysis as its poll. A
 * failure other than a stop becomes an empty result carrying the message. Each report is followed
 * by a progress share of finished jobs.
 */
#include "AnalysisRun.h"

#include "CallAnalysis.h"

#include <algorithm>
#include <exception>
#include <thread>

unsigned AnalysisRun::defaultThreadCount()
{
    const unsigned hardware = std::thread::hardware_concurrency();
    // With 8 hardware threads this gives 7; with 1, or with 0 when the count is unknown, it gives
    // 1.
    return hardware > 1 ? hardware - 1 : 1;
}

AnalysisRun::AnalysisRun(AnalysisConfiguration configuration, std::vector<RecordingInfoPtr> recordings,
                         unsigned threads)
    : m_configuration(std::move(configuration))
    , m_recordings(std::move(recordings))
    , m_threads(std::max(threads, 1u))
{
}

bool AnalysisRun::stopping(const Callbacks &callbacks) const
{
    return m_stop || (callbacks.stopRequested && callbacks.stopRequested());
}

void AnalysisRun::run(const Callbacks &callbacks)
{
    // No more threads than recordings: 3 recordings with 8 threads start 3, and an empty list
    // starts none, so run returns at once.
    const auto count = static_cast<unsigned>(std::min<std::size_t>(m_threads, m_recordings.size()));
    std::vector<std::jthread> pool;
    pool.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        pool.emplace_back([this, &callbacks] { work(callbacks); });
    // The jthreads join here, before `callbacks` can go away.
}

void AnalysisRun::work(const Callbacks &callbacks)
{
    const std::size_t total = m_recordings.size();
    // Each fetch-add hands out the next unclaimed index; once it reaches total, the worker ends.
    for (std::size_t i = m_next++; i < total; i = m_next++) {
        if (stopping(callbacks))
            return;
        RecordingAnalysisResult result;
        QString problem;
        try {
            result = analyseRecording(m_recordings[i], m_configuration, [&] { return stopping(callbacks); });
        } catch (const AnalysisStopped &) {
            return; // cut short: nothing to report
        } catch (const std::exception &e) {
            result = RecordingAnalysisResult{};
            result.recording = m_recordings[i];
            problem = QString::fromStdString(e.what());
        }
        if (callbacks.recordingProcessed)
            callbacks.recordingProcessed(i, result, problem);
        // The shared count gives the report that finishes the last job the share 1.0, whichever
        // thread sends it.
        const std::size_t finished = ++m_finished;
        if (callbacks.progress)
            callbacks.progress(static_cast<float>(finished) / static_cast<float>(total));
    }
}
