#include "Command.h"

#include <array>

namespace cli {

// Each subcommand lives in a file of its own (Cmd<Name>.cpp) and is listed here.
int runScan(std::span<const std::string> args);
int runDemo(std::span<const std::string> args);
int runInfo(std::span<const std::string> args);
int runEdit(std::span<const std::string> args);
int runVerify(std::span<const std::string> args);
int runAnalyze(std::span<const std::string> args);
int runCopy(std::span<const std::string> args);
int runAppend(std::span<const std::string> args);

std::span<const Command> commands()
{
    static const Command kCommands[] = {
        {"scan", "List the recordings of a recordings folder as JSON lines or CSV",
         "[--mode xml|file] [--line-name never|if-not-set|always] [--date-from YYYY-MM-DD --date-to YYYY-MM-DD]\n"
         "    [--time-from HH:MM[:SS] --time-to HH:MM[:SS]] [--each-day] [--content TEXT] [--regex]\n"
         "    [--min-length SECONDS] [--direction in|out] [--depth N] [--lines A,B,...] [--no-layout]\n"
         "    [--pellux] [--watch SECONDS] [--format json|csv] [--spreadsheet-safe] ROOT\n"
         "  --mode xml reads the loggers' XML catalogs (default); --mode file reads every recording's header.\n"
         "  --content, --min-length and --direction switch the content tests on. --watch (file mode) keeps\n"
         "  watching the folder that long after the walk and reports recordings that appear.\n"
         "  CSV values are written as they are; --spreadsheet-safe puts an apostrophe before a value that a\n"
         "  spreadsheet would run as a formula (starting with = + - @, a tab or a carriage return) unless it\n"
         "  is a plain phone number.",
         runScan},
        {"demo", "Write a demo recordings folder with realistic recordings and XML catalogs",
         "[--lines N] [--days N] [--calls N] [--seed S] DIR\n"
         "  Writes N calls (default 100) over the lines (default 4) and the last days (default 5) into DIR,\n"
         "  which must not exist yet or be empty.",
         runDemo},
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
        {"analyze", "Find caller ID and DTMF digits in the opening of recordings",
         "[--apply] [--dtmf-ini FILE] [--cid-ini FILE] FILE...\n"
         "  One object per file, in argument order: path, direction (\"in\" when caller ID was found, \"out\"\n"
         "  when DTMF digits were found, else null), cidNumber, cidName, dtmf. The detector settings come\n"
         "  from the program's \"DTMF.ini\" and \"CID.ini\" unless the options name other files. --apply first\n"
         "  writes into the recording every value found that differs from it (finding nothing keeps what the\n"
         "  logger stored; a file with nothing to write is left untouched; a damaged header is reported and\n"
         "  never written). On SIGINT or SIGTERM it stops between two recordings and exits with 1.",
         runAnalyze},
        {"copy", "Copy recordings into a folder as recordings or WAV files, optionally timestamped",
         "--to DIR [--wav] [--timestamps] [--stock-audio DIR] [--organization FILE] [--overwrite] FILE...\n"
         "  Each copy is named FILESTEM_YYYYMMDD_LINE.au (.wav with --wav), as the program names them.\n"
         "  --timestamps speaks the start time (after the --organization announcement) before the audio.\n"
         "  One object per written file: source, path. An existing copy is kept unless --overwrite.",
         runCopy},
        {"append", "Append recordings, in start-time order, into one recording with spoken timestamps",
         "--out FILE [--timestamps none|first|all] [--end-of-recording none|last|all] [--equalize]\n"
         "    [--stretch] [--stock-audio DIR] [--organization FILE] [--overwrite] FILE...\n"
         "  Prints one object: path, sources (in output order), notes. The output appears only when\n"
         "  complete; an existing FILE is kept unless --overwrite.",
         runAppend},
    };
    return kCommands;
}

} // namespace cli
