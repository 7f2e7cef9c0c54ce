/*
 * Implements the SettingsSandbox fixture. The suite setup switches QStandardPaths to test mode and
 * gives the application a per-process name. Each test starts and ends by deleting the
 * application's local data folder. A Qt message handler collects every message into g_messages so
 * tests can read and count SAVE lines.
 */
#include "SettingsSandbox.h"

#include "ProgramSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <chrono>
#include <filesystem>

namespace {

QStringList g_messages;
QtMessageHandler g_previous = nullptr;

// Records the text, then passes it to the handler installed before, so messages still reach their
// usual output.
void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    g_messages.append(text);
    if (g_previous)
        g_previous(type, context, text);
}

} // namespace

void SettingsSandbox::SetUpTestSuite()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(
        QStringLiteral("settings_tests-%1").arg(QCoreApplication::applicationPid()));
}

void SettingsSandbox::SetUp()
{
    removeFolder();
    g_messages.clear();
    // The previous handler is kept so TearDown can put it back.
    g_previous = qInstallMessageHandler(recordMessage);
}

void SettingsSandbox::TearDown()
{
    qInstallMessageHandler(g_previous);
    g_previous = nullptr;
    removeFolder();
}

const QStringList &SettingsSandbox::messages()
{
    return g_messages;
}

int SettingsSandbox::saveLines()
{
    int count = 0;
    for (const QString &line : g_messages)
        count += line.startsWith(QLatin1String("SAVE:")) ? 1 : 0;
    return count;
}

void SettingsSandbox::clearSaveLines()
{
    g_messages.clear();
}

QByteArray SettingsSandbox::fileContents()
{
    QFile file(Settings::settingsFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The toolkit keeps what it parsed or wrote for the rest of the process and
// parses the file again only once its size or time has changed.
void SettingsSandbox::restart()
{
    const std::filesystem::path file = QFile::encodeName(Settings::settingsFilePath()).toStdString();
    // Moving the time back a whole hour guarantees a different timestamp, even when the last write
    // and this call fall within the same second.
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) - std::chrono::hours(1));
}

void SettingsSandbox::removeFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // Refuses to delete unless the path contains .qttest, the marker of QStandardPaths test mode,
    // so a real data folder is not removed.
    ASSERT_TRUE(folder.contains(QLatin1String(".qttest"))) << "not in test mode: " << folder.toStdString();
    QDir(folder).removeRecursively();
}
