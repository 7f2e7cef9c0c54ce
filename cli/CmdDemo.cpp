/*
 * Generates a demo recordings folder at the single given path and prints one JSON line with the
 * counts generateDemoFolder returns.
 */
#include "ArgParser.h"
#include "Command.h"
#include "DemoFolder.h"
#include "JsonLine.h"

#include <iostream>

namespace cli {

int runDemo(const ArgParser &parser)
{
    if (parser.positional().size() != 1)
        throw UsageError("expected one folder");

    demo::DemoOptions options;
    // Each integer option is range-checked by the parser; an absent one keeps the DemoOptions
    // default.
    options.lines = static_cast<int>(parser.integer("lines", 1, 99).value_or(options.lines));
    options.days = static_cast<int>(parser.integer("days", 1, 3660).value_or(options.days));
    options.calls = static_cast<int>(parser.integer("calls", 0, 1000000).value_or(options.calls));
    // The seed's upper bound is 4294967295, the largest 32-bit unsigned value.
    options.seed = static_cast<unsigned>(parser.integer("seed", 0, 4294967295LL).value_or(options.seed));

    const std::string &root = parser.positional().front();
    const auto summary = demo::generateDemoFolder(root, options);
    JsonLine()
        .add("root", root)
        .add("recordings", summary.recordings)
        .add("inProgress", summary.inProgress)
        .add("catalogs", summary.catalogs)
        .writeTo(std::cout);
    return kExitSuccess;
}

} // namespace cli
