#pragma once

#include "CVEKDateTime.h"
#include "auAggregator.h"

#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

/// One recording of an aggregation run.
struct aggregationEntry {
    std::string path;
    CVEKDateTime startTime;
    std::string notes;
    /// Seconds of silence after the recording when stretching to real time.
    double stretchSeconds = 0.0;
};

/// The request of an aggregation run: which recordings, in output order,
/// with which announcements, into which output.
struct aggregationParameters {
    bool stretchToRealtime = false;
    bool equalizeVolume = false;
    /// Spoken timestamp before: 0 no call, 1 the first call, 2 every call.
    int timestampCalls = 0;
    /// "eor" clip after: 0 no call, 1 the last call, 2 every call.
    int endOfRecordingCalls = 0;
    bool writeRecordingFile = true;
    std::string outputPath;
    /// The recording that the output is a copy of (a timestamped copy): the
    /// output keeps its header fields and extended entries, notes included,
    /// but is not sealed. Empty: the output takes the logger fields of the
    /// recording already at `outputPath` (defaults when there is none) and
    /// the summary as its notes.
    std::string headerSourcePath;
    std::string stockAudioFolder;
    /// Announcement before everything; empty for none.
    std::string organizationFile;
    std::vector<aggregationEntry> entries;

    std::function<void(bool)> onFinished;
    /// An entry's path, before its level is measured.
    std::function<void(const std::string &)> onAnalyzing;
    /// The organization file's or an entry's path, before it is appended.
    std::function<void(const std::string &)> onAppending;
    /// The summary text, once, after the output is complete.
    std::function<void(const std::string &)> onMessage;
    std::shared_ptr<auAggregator::streamCallback> streamSink;

    /// A stop request ends the run at its next interruption point.
    std::stop_token interruption;
};

/// Thrown at an interruption point once a stop was requested. Deliberately
/// not a std::exception: handlers of ordinary errors let it pass.
struct aggregationInterrupted { };

/// Runs the aggregation on the calling thread; a stop is noticed between
/// entries and between the blocks of a recording. Throws aggregationFileMissing
/// with the path of a file to append that does not exist, the errors of the
/// recording object, of file access and of announcementAudio (a clip or
/// announcement in another format), and aggregationInterrupted. A run
/// that does not complete leaves no output (and never writes to the inputs).
void runAggregation(const aggregationParameters &parameters);

/// "%Y/%m/%d %H:%M:%S" of the calendar time.
std::string formatStartTime(const CVEKDateTime &time);
/// Each entry's formatted start time and notes, each followed by "\r\n";
/// when stretching, a last line says how much silence that inserted.
std::string aggregationSummary(const aggregationParameters &parameters);
/// The length of a recording's audio in seconds; 0 when it cannot be read.
double audioSeconds(const std::string &path);
/// The peak of the µ-law expansion of a recording's audio (0 to 32124).
int measurePeak(const std::string &path, const std::function<void()> &interruptionPoint = {});
