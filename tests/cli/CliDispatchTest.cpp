/*
 * Runs the program with --help, with no arguments and with an unknown command, checking exit codes
 * 0 and 2 and which stream gets the text.
 */
#include "RunProcess.h"

#include <gtest/gtest.h>

using testsupport::runProcess;

TEST(CliDispatch, HelpListsUsageAndSucceeds)
{
    auto r = runProcess({TESSMAR_CLI, "--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("Usage: tessmar-cli COMMAND"), std::string::npos);
    EXPECT_NE(r.out.find("Exit codes"), std::string::npos);
}

TEST(CliDispatch, BadUsageExitsTwoWithMessageOnStderr)
{
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Each case pairs the arguments after the program path with text that stderr must contain;
    // both are usage errors that print nothing on stdout.
    const Case cases[] = {
        {{}, "Usage"},
        {{"no-such-command"}, "unknown command \"no-such-command\""},
    };
    for (const auto &c : cases) {
        std::vector<std::string> argv{TESSMAR_CLI};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        auto r = runProcess(argv);
        EXPECT_EQ(r.exitCode, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
}
