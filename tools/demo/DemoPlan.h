#pragma once

#include "DemoSignals.h"
#include "direction.h"

#include <QDate>
#include <QDateTime>

#include <optional>
#include <string>
#include <vector>

namespace demo {

struct DemoOptions {
    int lines = 4;
    int days = 5;
    /// Recordings in the whole tree, spread over the lines and days.
    int calls = 100;
    unsigned seed = 1;
    /// The newest date folder; an invalid date means today.
    QDate lastDay;
    /// Length of the speech part of each call; 0 picks 2 to 9 seconds per call.
    double speechSeconds = 0.0;
};

/// One recording as the demo logger made it: everything its header, its
/// extended entries, its catalog entry and its audio are made from.
struct DemoRecording {
    std::string lineName;
    int physicalChannel = 1;
    QDateTime start;
    std::optional<direction_t> direction;
    /// Number in the header: the caller's number (incoming) or the number dialled.
    std::string number;
    /// Extended entries, as a call analysis run has stored them; empty = no entry.
    std::string cid;
    std::string cidName;
    std::string dtmf;
    std::string notes;
    bool inProgress = false;
    std::string serial;
    /// Folder names and file name below the root: line, date, "HHMMSS" + d/u/s + letter + ".au".
    std::string dateFolder;
    std::string fileName;

    /// Audio: the caller-ID burst of an incoming call, the digits keyed on an
    /// outgoing one, then speech.
    std::optional<CallerIdMessage> callerId;
    std::string dialledDigits;
    double speechSeconds = 3.0;
    unsigned audioSeed = 0;

    std::string relativePath() const { return lineName + '/' + dateFolder + '/' + fileName; }
};

inline constexpr const char *kDemoHost = "LOGGER-01";
inline constexpr const char *kDemoHostDescription = "Front office";
inline constexpr const char *kDemoModel = "CR-16 Logger";
inline constexpr const char *kDemoTimeZone = "EST";
inline constexpr const char *kDemoCatalogName = "catalog.xml";

/// The recordings of a demo tree, sorted by line, date folder and start.
/// The same options give the same plan.
std::vector<DemoRecording> planDemo(const DemoOptions &options);

/// The samples of one recording, as written into its file.
Samples demoAudio(const DemoRecording &recording);

} // namespace demo
