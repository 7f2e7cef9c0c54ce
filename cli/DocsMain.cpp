// Build-time generator: writes tessmar-cli's manual page and bash completion
// from its command table, so neither can lack an option the parser accepts.
#include "BashCompletion.h"
#include "Command.h"
#include "ManPage.h"

#include <fstream>
#include <iostream>
#include <string_view>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::cerr << "Usage: tessmar_cli_docs man|bash OUTPUT\n";
        return 2;
    }
    const std::string_view kind = argv[1];
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    if (kind == "man")
        cli::writeManPage(out, cli::commands(), TESSMAR_VERSION);
    else if (kind == "bash")
        cli::writeBashCompletion(out, cli::commands());
    else {
        std::cerr << "tessmar_cli_docs: unknown kind \"" << kind << "\"\n";
        return 2;
    }
    out.close();
    if (!out) {
        std::cerr << "tessmar_cli_docs: can't write " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
