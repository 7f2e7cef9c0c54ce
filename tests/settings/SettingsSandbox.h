#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

/// Points the settings at a test folder of this process (test mode, an
/// application name with the process id, so parallel test runs never share a
/// file), empties it around each test and records the debug output.
class SettingsSandbox : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    static const QStringList &messages();
    static int saveLines();
    static void clearSaveLines();
    static QByteArray fileContents();
    /// Makes the next read parse the file as a new run of the program would.
    static void restart();

private:
    static void removeFolder();
};
