#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
    int exitCode = -1; ///< -1 when the process did not exit normally
    std::string out;
    std::string err;
};

/// Runs a program (argv[0] is its path) without a shell, feeds it `input` on
/// standard input and collects both output streams.
ProcessResult runProcess(const std::vector<std::string> &argv, const std::string &input = {});

} // namespace testsupport
