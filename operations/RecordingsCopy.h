#pragma once

#include "RecordingInfo.h"
#include "TimestampAudio.h"

#include <QString>

#include <functional>
#include <stdexcept>
#include <vector>

/// What the copy dialog hands to the copy.
struct CopySettings {
    QString destinationFolder;
    bool addTimestamps = false;
    bool convertToWav = false;
};

/// A timestamped copy failed inside the aggregation (a missing clip or
/// recording, a clip in another format, a file error). The text is the path
/// of the missing file, or else what failed (see failureText).
class TimestampedCopyFailed : public std::runtime_error {
public:
    TimestampedCopyFailed(const std::string &text, bool fileMissing)
        : std::runtime_error(text)
        , m_fileMissing(fileMissing)
    {
    }
    bool fileMissing() const { return m_fileMissing; }

private:
    bool m_fileMissing;
};

/// Copies one recording to `destination`: its bytes, its audio as a WAV
/// file, or (with `addTimestamps`) its audio behind the spoken start time as
/// a recording or a WAV file. The destination appears only when complete.
/// Throws std::runtime_error "File not found" for a missing source,
/// TimestampedCopyFailed, and other standard exceptions.
void copyRecording(const RecordingInfo &recording, const QString &destination, bool convertToWav,
    bool addTimestamps, const TimestampAudio &audio);

/// Copies recordings one by one into a folder, asking what to do about
/// destinations that exist. Runs on the caller's thread; the hooks are
/// called on it.
class RecordingsCopy {
public:
    enum class Answer { Yes, YesToAll, No, NoToAll, Abort };
    enum class Ending { Completed, Aborted, Stopped };

    struct Failure {
        QString source;
        QString destination;
        QString reason;
        bool timestamping = false; ///< the failure was a TimestampedCopyFailed
        bool fileMissing = false; ///< a file to join was missing; `reason` is its path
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

    RecordingsCopy(CopySettings settings, TimestampAudio audio, Hooks hooks);

    Ending run(const std::vector<RecordingInfoPtr> &recordings);

private:
    bool copyOne(const RecordingInfo &recording, const QString &destination);

    CopySettings m_settings;
    TimestampAudio m_audio;
    Hooks m_hooks;
};
