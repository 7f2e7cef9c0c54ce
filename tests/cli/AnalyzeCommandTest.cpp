#include "JsonLinesParse.h"
#include "RunProcess.h"
#include "TempDir.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using testsupport::runProcess;
namespace fs = std::filesystem;

namespace {

std::string str(const QJsonObject &o, const char *key)
{
    return o.value(key).toString().toStdString();
}

/// Demo recordings in a fresh folder, and a private data folder for the
/// program's own INI files.
class AnalyzeCommand : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
        const auto r = runProcess({TESSMAR_CLI, "demo", (m_dir / "rec").string(), "--calls", "16", "--lines", "2",
                                   "--days", "1", "--seed", "5"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        for (const auto &entry : fs::recursive_directory_iterator(m_dir / "rec")) {
            if (entry.path().extension() == ".au")
                m_files.push_back(entry.path().string());
        }
        std::sort(m_files.begin(), m_files.end());
        ASSERT_EQ(m_files.size(), 16u);
    }
    void TearDown() override { unsetenv("XDG_DATA_HOME"); }

    testsupport::ProcessResult analyze(std::vector<std::string> options, const std::vector<std::string> &files)
    {
        options.insert(options.begin(), {TESSMAR_CLI, "analyze"});
        options.insert(options.end(), files.begin(), files.end());
        return runProcess(options);
    }

    QJsonObject info(const std::string &file)
    {
        const auto r = runProcess({TESSMAR_CLI, "info", file});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const auto objects = parseJsonLines(r.out);
        return objects.empty() ? QJsonObject() : objects.front();
    }

    testsupport::TempDir m_dir;
    std::vector<std::string> m_files;
};

} // namespace

TEST_F(AnalyzeCommand, FindsTheDemoCallersAndDigitsInArgumentOrder)
{
    const auto r = analyze({}, m_files);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto found = parseJsonLines(r.out);
    ASSERT_EQ(found.size(), m_files.size());
    EXPECT_EQ(r.out.rfind("{\"path\":", 0), 0u) << "keys in the documented order";
    EXPECT_NE(r.out.find("\"direction\":"), std::string::npos);
    int in = 0, out = 0;
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        SCOPED_TRACE(m_files[i]);
        const auto &f = found[i];
        EXPECT_EQ(str(f, "path"), m_files[i]);
        EXPECT_EQ(f.keys(), (QStringList{"cidName", "cidNumber", "direction", "dtmf", "path"}));
        // The demo logger puts the caller's number or the digits dialled into the header.
        const auto header = info(m_files[i]);
        EXPECT_EQ(f.value("direction"), header.value("direction"));
        if (str(header, "direction") == "in") {
            ++in;
            EXPECT_TRUE(str(f, "cidNumber") == str(header, "number")
                        || (str(header, "number").empty() && str(f, "cidNumber").front() == '<'));
            EXPECT_FALSE(str(f, "cidName").empty());
            EXPECT_EQ(str(f, "dtmf"), "");
        } else if (str(header, "direction") == "out") {
            ++out;
            EXPECT_EQ(str(f, "dtmf"), str(header, "number"));
            EXPECT_EQ(str(f, "cidNumber"), "");
        } else {
            EXPECT_TRUE(f.value("direction").isNull());
            EXPECT_EQ(str(f, "cidNumber") + str(f, "cidName") + str(f, "dtmf"), "");
        }
    }
    EXPECT_GT(in, 2);
    EXPECT_GT(out, 2);
    EXPECT_TRUE(fs::exists(m_dir / "data" / "tessmar" / "DTMF.ini")) << "the program's own settings file";
}

TEST_F(AnalyzeCommand, ApplyWritesEveryFinding)
{
    const auto before = parseJsonLines(analyze({}, m_files).out);
    const auto r = analyze({"--apply"}, m_files);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto applied = parseJsonLines(r.out);
    ASSERT_EQ(applied.size(), m_files.size());
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        SCOPED_TRACE(m_files[i]);
        EXPECT_EQ(applied[i], before[i]);
        const auto header = info(m_files[i]);
        EXPECT_EQ(header.value("direction"), applied[i].value("direction"));
        EXPECT_EQ(str(header, "incomingCID"), str(applied[i], "cidNumber"));
        EXPECT_EQ(str(header, "cidName"), str(applied[i], "cidName"));
        EXPECT_EQ(str(header, "outgoingDTMF"), str(applied[i], "dtmf"));
    }
}

TEST_F(AnalyzeCommand, UnreadableFilesAreReportedAndTheRunGoesOn)
{
    const std::string missing = (m_dir / "rec" / "missing.au").string();
    const auto r = analyze({"--apply"}, {m_files[0], missing, m_files[1]});
    EXPECT_EQ(r.exitCode, 1);
    const auto found = parseJsonLines(r.out);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(str(found[0], "path"), m_files[0]);
    EXPECT_EQ(str(found[1], "path"), m_files[1]);
    EXPECT_NE(r.err.find(missing), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("doesn't exist"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(missing)) << "--apply creates no recording";

    EXPECT_EQ(analyze({}, {}).exitCode, 2);
}

TEST_F(AnalyzeCommand, IniOptionsNameOtherSettings)
{
    std::ofstream(m_dir / "slow.ini") << "[system]\r\nDTMFMinToneLength=2000\r\n";
    std::ofstream(m_dir / "short.ini") << "[system]\r\nCIDLength=0.1\r\n";
    std::ofstream(m_dir / "broken.ini") << "[system]\r\nDTMFStep 300\r\n";
    const auto plain = parseJsonLines(analyze({}, m_files).out);
    const auto r = analyze({"--dtmf-ini", (m_dir / "slow.ini").string(), "--cid-ini", (m_dir / "short.ini").string()},
                           m_files);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto strict = parseJsonLines(r.out);
    ASSERT_EQ(strict.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        EXPECT_TRUE(strict[i].value("direction").isNull()) << m_files[i];
        EXPECT_EQ(str(strict[i], "dtmf") + str(strict[i], "cidNumber"), "");
    }

    // Out of range: the tone length used to size the meters (bad_alloc minutes later).
    std::ofstream(m_dir / "huge.ini") << "[system]\r\nDTMFMinToneLength=100000000\r\n";
    for (const char *file : {"missing.ini", "broken.ini", "huge.ini"}) {
        const auto bad = analyze({"--dtmf-ini", (m_dir / file).string()}, m_files);
        EXPECT_EQ(bad.exitCode, 1) << file;
        EXPECT_EQ(bad.out, "") << file;
        EXPECT_NE(bad.err, "") << file;
    }
    EXPECT_NE(analyze({"--dtmf-ini", (m_dir / "huge.ini").string()}, m_files)
                  .err.find("DTMFMinToneLength=100000000 is out of range: allowed 0 to 9999"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(m_dir / "missing.ini"));
}
