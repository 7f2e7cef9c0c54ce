#include "Command.h"

#include <array>

namespace cli {

// Each subcommand lives in a file of its own (Cmd<Name>.cpp) and is listed here.
int runInfo(std::span<const std::string> args);
int runEdit(std::span<const std::string> args);
int runVerify(std::span<const std::string> args);

std::span<const Command> commands()
{
    static const Command kCommands[] = {
        {"info", "Show every header field of recordings as JSON lines", "FILE...\n"
         "  One object per file, in argument order. Reads only: the files are never written.",
         runInfo},
        {"edit", "Change header fields of a recording and write them",
         "[--notes T] [--cid-name T] [--cid T] [--incoming-dtmf T] [--outgoing-dtmf T] [--number T]\n"
         "    [--direction in|out|none] [--address T] [--important yes|no] [--repair] FILE\n"
         "  An empty text clears the field. A damaged header is refused unless --repair rebuilds it first.",
         runEdit},
        {"verify", "Check that the audio of recordings still matches their stored digest", "[--seal] FILE...\n"
         "  One object per file: path, unchanged (true, false, or null without a stored digest).\n"
         "  --seal stores the digest of the current audio first. Exit code 1 when any file reads false.",
         runVerify},
    };
    return kCommands;
}

} // namespace cli
