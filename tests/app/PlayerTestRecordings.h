#pragma once

#include "RecordingInfo.h"
#include "TempDir.h"
#include "XavFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

/// Settings of this test process only, emptied when it ends.
inline void useTestSettings(const char *name)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("%1-%2").arg(QLatin1String(name)).arg(QCoreApplication::applicationPid()));
}

inline void dropTestSettings()
{
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).removeRecursively();
}

/// A recording of `silent` seconds of silence followed by `loud` seconds of
/// full-scale samples, and its catalog record.
inline RecordingInfoPtr silenceThenLoud(const testsupport::TempDir &dir, const std::string &name, int silent, int loud)
{
    std::vector<std::uint8_t> audio(std::size_t(silent) * 8000, 0xFF);
    for (int i = 0; i < loud * 8000; ++i)
        audio.push_back(i % 2 ? 0x80 : 0x00);
    const auto path = dir / name;
    testsupport::XavFixture().audio(audio).writeTo(path);
    auto info = std::make_shared<RecordingInfo>();
    info->path = QString::fromStdString(path.string());
    info->length = silent + loud;
    info->start = QDateTime(QDate(2024, 1, 15), QTime(8, 30, 0));
    return info;
}
