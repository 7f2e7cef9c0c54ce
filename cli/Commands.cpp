#include "Command.h"

#include <array>

namespace cli {

// Each subcommand lives in a file of its own (Cmd<Name>.cpp) and is listed here.

std::span<const Command> commands()
{
    static const std::array<Command, 0> kCommands{};
    return kCommands;
}

} // namespace cli
