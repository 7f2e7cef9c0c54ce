/*
 * Declares each subcommand's run function and its option tables, and joins them in the single
 * static table that commands() returns, so every name, option, help text and handler sits in one
 * place. HelpText renders this table for --help, ManPage turns it into the manual page, and the
 * docs generator hands the same span to the manual and bash-completion writers, so each of them is
 * built from these same entries. Entries keep their table order wherever they are printed. Option
 * names are stored without their leading dashes, and an option whose fourth field is true is
 * printed as required.
 */
#include "Command.h"

namespace cli {

// Each subcommand lives in a file of its own (Cmd<Name>.cpp) and is listed here.
int runScan(const ArgParser &args);
int runDemo(const ArgParser &args);
int runInfo(const ArgParser &args);
int runEdit(const ArgParser &args);
int runVerify(const ArgParser &args);
int runAnalyze(const ArgParser &args);
int runCopy(const ArgParser &args);
int runAppend(const ArgParser &args);

namespace {

// An entry reads name, argument placeholder, help and an optional required flag. An empty
// placeholder, such as that of regex, prints as a bare switch: optionSynopsis gives just "--regex"
// and the man page shows no italic argument. None of these entries is required, so scan's usage
// line reads "tessmar-cli scan [OPTIONS] ROOT".
const Option kScanOptions[] = {
    {"mode", "xml|file", "Read the loggers' XML catalogs (xml, the default) or every recording's header (file)."},
    {"line-name", "never|if-not-set|always",
     "When a recording takes its line folder's name as its line name (default if-not-set)."},
    {"date-from", "YYYY-MM-DD", "First day of the date range; goes with --date-to."},
    {"date-to", "YYYY-MM-DD", "Last day of the date range; goes with --date-from."},
    {"time-from", "HH:MM[:SS]", "Start of the time range; goes with --time-to."},
    {"time-to", "HH:MM[:SS]", "End of the time range; goes with --time-from."},
    {"each-day", "", "Apply the time range on every day; without it the range runs from its start on the first "
                    "day to its end on the last day."},
    {"content", "TEXT", "Keep recordings whose caller name, notes, number, caller ID or digits contain TEXT."},
    {"regex", "", "Read the --content text as a regular expression."},
    {"min-length", "SECONDS", "Keep recordings at least this long."},
    {"direction", "in|out", "Keep incoming or outgoing calls only."},
    {"depth", "N", "With --no-layout, how many folder levels below ROOT are searched (0: all; default 3)."},
    {"lines", "A,B,...", "Keep recordings of these line names only."},
    {"no-layout", "", "Read every recording file, not only those in the loggers' folder layout."},
    {"pellux", "", "The folder layout has no line folders: day folders lie directly below ROOT."},
    {"watch", "SECONDS", "Keep watching that long after the walk and report new and changed recordings (with "
              "--mode xml, those of the catalogs the logger writes)."},
    {"format", "json|csv", "Print JSON lines (default) or, once the scan ends, CSV sorted by start time."},
    {"spreadsheet-safe", "", "With --format csv, put an apostrophe before a value that a spreadsheet would run as "
                             "a formula (starting with = + - @, a tab or a carriage return) unless it is a plain "
                             "phone number."},
};

// The defaults named in these help texts exist only as text; the table itself carries no default
// values, so changing a default means changing its help text as well.
const Option kDemoOptions[] = {
    {"lines", "N", "Number of lines (default 4)."},
    {"days", "N", "Number of days, ending today (default 5)."},
    {"calls", "N", "Number of calls (default 100)."},
    {"seed", "S", "Seed of the random choices; the same seed writes the same folder."},
};

// The edit options take a text T, except repair, whose empty placeholder makes it print as a bare
// switch.
const Option kEditOptions[] = {
    {"notes", "T", "The recording's notes."},
    {"cid-name", "T", "The caller's name."},
    {"cid", "T", "The caller's number as caller ID delivered it."},
    {"incoming-dtmf", "T", "The digits dialled by the other side."},
    {"outgoing-dtmf", "T", "The digits dialled on this line."},
    {"number", "T", "The other side's number."},
    {"direction", "in|out|none", "The call's direction."},
    {"address", "T", "The address found for the number."},
    {"important", "yes|no", "The important mark."},
    {"repair", "", "Rebuild a damaged header before writing."},
};

// A table with one entry still yields an Options section in verify's help and in its man page,
// since both print that section whenever the span is not empty.
const Option kVerifyOptions[] = {
    {"seal", "", "Store the digest of the current audio first."},
};

// The two FILE options replace the settings files that the man page's FILES section lists for
// analyze.
const Option kAnalyzeOptions[] = {
    {"apply", "", "Write into each recording the values found that differ from it."},
    {"dtmf-ini", "FILE", "Read the DTMF detector settings from FILE instead of the program's DTMF.ini."},
    {"cid-ini", "FILE", "Read the caller-ID settings from FILE instead of the program's CID.ini."},
};

// copy and append speak timestamps alike.
constexpr Option kStockAudio{"stock-audio", "DIR",
    "Folder of the spoken timestamp clips (default: the program's, beside it or in share/tessmar/timestamp)."};
// Each of these three shared entries is copied by value into the copy and append tables below, so
// editing one changes the help, usage line and man page of both commands.
constexpr Option kOrganization{"organization", "FILE", "A recording played before each spoken timestamp."};
constexpr Option kOverwrite{"overwrite", "", "Replace existing output files."};

// The to entry carries the required flag, so usageLine names it before [OPTIONS] and the man page
// adds "Required." after its help.
const Option kCopyOptions[] = {
    {"to", "DIR", "The destination folder.", true},
    {"wav", "", "Write WAV files instead of recordings."},
    {"timestamps", "", "Speak each recording's start time before its audio."},
    kStockAudio,
    kOrganization,
    kOverwrite,
};

// The out entry is required, which gives the usage line "tessmar-cli append --out FILE [OPTIONS]
// FILE..."; the shared entries follow the append-only ones, in the order that help lists them.
const Option kAppendOptions[] = {
    {"out", "FILE", "The recording to write.", true},
    {"timestamps", "none|first|all", "Which recordings get their start time spoken before them (default none)."},
    {"end-of-recording", "none|last|all",
     "After which recordings \"end of recording\" is spoken (default none)."},
    {"equalize", "", "Scale every recording so that its peak matches the loudest one's."},
    {"stretch", "", "Stretch to real time, as the program's append dialog offers."},
    kStockAudio,
    kOrganization,
    kOverwrite,
};

} // namespace

// Returns a span over a function-local static array that is built once, on the first call, and
// lives until the program ends, so a caller may keep the span and the entries it points to.
std::span<const Command> commands()
{
    // Each entry reads name, summary, option table, operand placeholder, description, example and
    // run function. Summaries carry no final period because help and man page add one, and
    // descriptions split into paragraphs at a blank line ("\n\n"). writeCommandHelp leaves the
    // example out, while the man page prints it verbatim. The info entry passes {} as its options,
    // so its usage line has no [OPTIONS] and neither help nor man page prints an Options section
    // for it.
    static const Command kCommands[] = {
        {"scan", "List the recordings of a recordings folder as JSON lines or CSV", kScanOptions, "ROOT",
         "Lists the recordings below ROOT that pass the filters, as the program's table does. --content, "
         "--min-length and --direction switch the content tests on. CSV values are written as they are unless "
          "--spreadsheet-safe is given.\n\n"
         "One object per recording: path, lineName, lineNumber, start (\"YYYY-MM-DD HH:MM:SS\" or null), "
         "length (seconds), direction (\"in\", \"out\" or null), number, cidName, dtmf, cid, notes, inProgress, "
         "timeZone, catalogPath (empty in file mode). While --watch runs, a recording that changes is printed "
         "again.",
         "$ tessmar-cli scan --direction in demo\n"
         "{\"path\":\"demo/Line 1/20261213/110448ua.au\",\"lineName\":\"Line 1\",\"lineNumber\":1,"
         "\"start\":\"2026-12-13 11:04:48\",\"length\":5,\"direction\":\"in\",\"number\":\"\","
         "\"cidName\":\"<OUT OF AREA>\",\"dtmf\":\"\",\"cid\":\"<OUT OF AREA>\",\"notes\":\"\","
         "\"inProgress\":false,\"timeZone\":\"EST\",\"catalogPath\":\"demo/Line 1/20261213/catalog.xml\"}",
         runScan},
        {"demo", "Write a demo recordings folder with realistic recordings and XML catalogs", kDemoOptions, "DIR",
         "Writes the calls over the lines and days into DIR, which must not exist yet or be empty, with the "
         "loggers' folder layout and catalogs.\n\n"
         "Prints one object: root, recordings (how many were written), inProgress (how many of them are "
         "still being recorded), catalogs.",
         "$ tessmar-cli demo --calls 3 --lines 1 --days 1 demo\n"
         "{\"root\":\"demo\",\"recordings\":3,\"inProgress\":1,\"catalogs\":1}",
         runDemo},
        {"info", "Show every header field of recordings as JSON lines", {}, "FILE...",
         "One object per file, in argument order, with every field of the header and its extended entries: "
         "path, state, broken, dataOffset, dataSize, sizeUnknown, sampleEncoding, sampleRate, numChannels, "
         "extendedHeadersSize, signature, filename, channel, startTime, timezone, hostname, hostDescription, "
         "codec, alc, esf, resolution, framing, switchType, lastModified, dtmfDecoded, cidDecoded, direction, "
         "number, timeout, loggerModel, recordingSerial, physicalChannel, address, important, timestamped, "
         "notes, cidName, incomingCID, incomingDTMF, outgoingDTMF, dws, extendedKeys (a list), unchanged. "
         "Reads only: the files are never written.",
         "$ tessmar-cli info 110448ua.au\n"
         "{\"path\":\"/rec/110448ua.au\",\"state\":\"complete\",\"broken\":false,\"dataOffset\":16384,"
         "\"dataSize\":43320,...,\"notes\":\"\",\"cidName\":\"<OUT OF AREA>\",...,\"unchanged\":true}",
         runInfo},
        {"edit", "Change header fields of a recording and write them", kEditOptions, "FILE",
         "An empty text clears the field. Every value is checked before the file is touched; a number or an "
         "address too long for its header field is refused. A damaged header is refused unless --repair "
         "rebuilds it first. Prints nothing.",
         "$ tessmar-cli edit --notes \"Called back\" --important yes 110448ua.au", runEdit},
        {"verify", "Check that the audio of recordings still matches their stored digest", kVerifyOptions,
         "FILE...",
         "One object per file: path, unchanged (true, false, or null without a stored digest). "
         "Exit code 1 when any file reads false.",
         "$ tessmar-cli verify 110448ua.au\n"
         "{\"path\":\"/rec/110448ua.au\",\"unchanged\":true}",
         runVerify},
        {"analyze", "Find caller ID and DTMF digits in the opening of recordings", kAnalyzeOptions, "FILE...",
         "One object per file, in argument order: path, direction (\"in\" when caller ID was found, \"out\" "
         "when DTMF digits were found, else null), cidNumber, cidName, dtmf. The detector settings come from "
         "the program's \"DTMF.ini\" and \"CID.ini\" unless the options name other files. --apply first writes "
         "into the recording every value found that differs from it (finding nothing keeps what the logger "
         "stored; a file with nothing to write is left untouched; a damaged header is reported and never "
         "written). On SIGINT or SIGTERM it stops between two recordings and exits with 1.",
         "$ tessmar-cli analyze 110448ua.au\n"
         "{\"path\":\"110448ua.au\",\"direction\":\"in\",\"cidNumber\":\"<OUT OF AREA>\","
         "\"cidName\":\"<OUT OF AREA>\",\"dtmf\":\"\"}",
         runAnalyze},
        {"copy", "Copy recordings into a folder as recordings or WAV files, optionally timestamped", kCopyOptions,
         "FILE...",
         "Each copy is named FILESTEM_YYYYMMDD_LINE.au (.wav with --wav), as the program names them. "
         "--timestamps speaks the start time (after the --organization announcement) before the audio. "
         "An existing copy is kept unless --overwrite. On SIGINT or SIGTERM it stops: the copies printed were "
         "written, the one being written is discarded.\n\n"
         "One object per written file: source, path.",
         "$ tessmar-cli copy --to out 110448ua.au\n"
         "{\"source\":\"/rec/110448ua.au\",\"path\":\"out/110448ua_20261213_Line 1.au\"}",
         runCopy},
        {"append", "Append recordings, in start-time order, into one recording with spoken timestamps",
         kAppendOptions, "FILE...",
         "Nothing is written unless every recording can be read. The output appears only when complete; an "
         "existing FILE is kept unless --overwrite, and one of the recordings is never replaced. On SIGINT or "
         "SIGTERM it stops and writes nothing.\n\n"
         "Prints one object: path, sources (in output order), notes (the notes written into the output).",
         "$ tessmar-cli append --out all.au 125955da.au 110448ua.au\n"
         "{\"path\":\"/tmp/all.au\",\"sources\":[\"/rec/110448ua.au\",\"/rec/125955da.au\"],"
         "\"notes\":\"2026/12/13 11:04:48\\r\\n\\r\\n2026/12/13 12:59:55\\r\\n\\r\\n\"}",
         runAppend},
    };
    // The array converts to std::span<const Command>, its length of eight entries known at compile
    // time.
    return kCommands;
}

} // namespace cli
