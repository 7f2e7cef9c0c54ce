#pragma once

#include "RecordingInfo.h"
#include "TimestampAudio.h"

#include <QString>

#include <functional>
#include <stop_token>
#include <stdexcept>
#include <vector>

/// What the copy dialog hands to the copy.
struct CopySettings {
    QString destinationFolder;
    bool addTimestamps = false;
    bool convertToWav = false;
};

/// A timestamped copy failed inside the aggregation (a missing clip or
/// recording, a file error); the text is the aggregation's.
class TimestampedCopyFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Copies one recording to `destination`: its bytes, its audio as a WAV
/// file, or (with `addTimestamps`) its audio behind the spoken start time as
/// a recording or a WAV file. The destination appears only when complete.
/// Throws std::runtime_error "File not found" for a missing source,
/// TimestampedCopyFailed, and other standard exceptions; a stop request ends
/// it with OperationInterrupted, leaving no part of the copy behind.
void copyRecording(const RecordingInfo &recording, const QString &destination, bool convertToWav,
    bool addTimestamps, const TimestampAudio &audio, const std::stop_token &stop = {});

/// Copies recordings one by one into a folder, asking what to do about
/// destinations that exist. Runs on the caller's thread; the hooks are
/// called on it. A stop request ends the run before the next recording or
/// inside the copy being written, which is then removed; finished copies stay.
class RecordingsCopy {
public:
    enum class Answer { Yes, YesToAll, No, NoToAll, Abort };
    /// Aborted: the answer to a question; Stopped: a failure; Interrupted: a stop request.
    enum class Ending { Completed, Aborted, Stopped, Interrupted };

    struct Failure {
        QString source;
        QString destination;
        QString reason;
        bool timestamping = false; ///< the failure was a TimestampedCopyFailed
    };

    struct Hooks {
        /// The destination exists: overwrite it (Yes), skip it (No), the same
        /// for all later ones (…ToAll), or stop (Abort).
        std::function<Answer(const QString &destination)> askOverwrite;
        /// A copy was written.
        std::function<void(const QString &source, const QString &destination)> copied;
        /// A copy failed; returns whether to go on with the next recording.
        std::function<bool(const Failure &failure)> failed;
        /// The number of recordings handled so far (copied, skipped or failed).
        std::function<void(int handled)> handled;
    };

    RecordingsCopy(CopySettings settings, TimestampAudio audio, Hooks hooks, std::stop_token stop = {});

    Ending run(const std::vector<RecordingInfoPtr> &recordings);

    /// After an Interrupted run: the destination whose unfinished copy was
    /// removed; empty when the stop came between two recordings.
    const QString &interruptedDestination() const { return m_interruptedDestination; }

private:
    bool copyOne(const RecordingInfo &recording, const QString &destination);

    CopySettings m_settings;
    TimestampAudio m_audio;
    Hooks m_hooks;
    std::stop_token m_stop;
    QString m_interruptedDestination;
};
