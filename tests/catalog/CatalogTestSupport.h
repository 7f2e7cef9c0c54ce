/*
 * Helpers shared by the catalog tests. app creates the one QCoreApplication and registers the
 * record meta types once. waitFor pumps the event loop so queued signals are delivered while it
 * polls a condition. record builds a RecordingInfo with fixed defaults that a test may edit.
 */
#pragma once

#include "CatalogMetaTypes.h"
#include "RecordingInfo.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace catalogtest {

/// The one application object of the test process, for queued signals.
inline QCoreApplication &app()
{
    // argc and argv are static because QCoreApplication keeps references to them for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "catalog_tests";
    static char *argv[] = { name, nullptr };
    // A function-local static is initialised once, even under concurrent calls, so every call
    // returns the same application object. That object is never deleted.
    static QCoreApplication *instance = [] {
        auto *a = new QCoreApplication(argc, argv);
        registerTessmarMetaTypes();
        return a;
    }();
    return *instance;
}

/// Serves the event loop until `done` holds or the (generous) time runs out.
inline bool waitFor(
    const std::function<bool()> &done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    app();
    QDeadlineTimer deadline(limit);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Handles pending events for at most 10 ms, then checks done again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

inline RecordingInfoPtr record(const std::string &path,
    const QDateTime &start = QDateTime(QDate(2024, 1, 11), QTime(12, 0)),
    const std::function<void(RecordingInfo &)> &edit = {})
{
    auto r = std::make_shared<RecordingInfo>();
    r->path = QString::fromStdString(path);
    r->start = start;
    r->length = 30;
    r->lineName = QStringLiteral("Line 1");
    if (edit)
        edit(*r);
    return r;
}

} // namespace catalogtest
