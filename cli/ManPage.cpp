/*
 * Writes the roff manual page from the command table: a fixed header, name, synopsis and
 * description, then one subsection per command written by writeCommand, then fixed exit-status,
 * files, environment and see-also sections. All text taken from the table goes through escaped, in
 * prose mode (roff) or typed mode (literal), so a backslash, a dash, or a dot or apostrophe at the
 * start of a line cannot be read as roff markup. Usage lines and paragraph splitting come from
 * HelpText, so the page matches --help.
 */
#include "ManPage.h"

#include "HelpText.h"

#include <cctype>
#include <string>

namespace cli {

namespace {

bool isWordCharacter(std::string_view text, std::size_t i)
{
    // The bounds check makes a dash at the end of the text count as not followed by a word
    // character, so it always becomes a minus sign.
    return i < text.size() && std::isalnum(static_cast<unsigned char>(text[i]));
}

/// `text` safe as roff input: backslashes printed as such and a line never
/// starting with a control character. Dashes become minus signs, so options
/// can be searched for and pasted; in prose a dash inside a word
/// ("call-logger") stays a hyphen.
std::string escaped(std::string_view text, bool prose)
{
    std::string result;
    bool lineStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The zero-width "\&" keeps roff from taking a line that begins with a dot or an
        // apostrophe as a request; only the start of the text and the character after each newline
        // are tested.
        if (lineStart && (c == '.' || c == '\''))
            result += "\\&";
        lineStart = c == '\n';
        // The sequence "\e" prints the escape character, a plain backslash, so a backslash from
        // the table never starts a roff escape.
        if (c == '\\')
            result += "\\e";
        else if (c == '-')
            result += prose && i > 0 && isWordCharacter(text, i - 1) && isWordCharacter(text, i + 1) ? "-" : "\\-";
        else
            result += c;
    }
    return result;
}

std::string roff(std::string_view text)
{
    return escaped(text, true);
}

/// Every character as typed, for command lines and program output.
std::string literal(std::string_view text)
{
    return escaped(text, false);
}

void writeCommand(std::ostream &out, const Command &command)
{
    // The command name becomes a subsection title and its usage line a bold line; the summary gets
    // its period here, as in --help.
    out << ".SS " << literal(command.name) << "\n"
        << ".B " << literal(usageLine(command)) << "\n"
        << ".PP\n"
        << roff(command.summary) << ".\n";
    for (const std::string_view paragraph : paragraphs(command.description))
        out << ".PP\n" << roff(paragraph) << "\n";
    if (!command.options.empty()) {
        out << ".PP\nOptions:\n";
        for (const Option &option : command.options) {
            // The leading dashes are written as "\-\-" because the table stores only the bare
            // name. The argument is set in italic, and "\fR" returns to roman for the rest of the
            // line.
            out << ".TP\n.B \\-\\-" << literal(option.name);
            if (!option.argument.empty())
                out << " \\fI" << literal(option.argument) << "\\fR";
            // A required option gets "Required." appended to its help, the only place the page
            // states which options are mandatory.
            out << "\n" << roff(option.help) << (option.required ? " Required." : "") << "\n";
        }
    }
    // Commands with an empty example get no Example block; .RS 4 indents the .EX block, and .RE
    // ends that indent.
    if (!command.example.empty()) {
        // Examples keep their long JSON lines; breaking them would show
        // output the program never prints.
        out << ".PP\nExample:\n.PP\n.RS 4\n.EX\n" << literal(command.example) << "\n.EE\n.RE\n";
    }
}

} // namespace

void writeManPage(std::ostream &out, std::span<const Command> all, std::string_view version)
{
    // The first line is a roff comment, hidden when the page is shown. In the .TH line the date
    // field is left empty, and the version string is escaped like table text.
    out << ".\\\" Generated from tessmar-cli's command table; edit cli/Commands.cpp, not this file.\n"
        << ".TH TESSMAR\\-CLI 1 \"\" \"Tessmar " << literal(version) << "\" \"User Commands\"\n"
        // Field names and option names must not be broken at a hyphenation point.
        << ".nh\n"
        << ".SH NAME\n"
           "tessmar\\-cli \\- work with call\\-logger recordings from the command line\n"
           ".SH SYNOPSIS\n"
           ".B tessmar\\-cli\n"
           ".I command\n"
           ".RI [ options ]\n"
           ".RI [ arguments ...]\n"
           ".br\n"
           ".B tessmar\\-cli\n"
           ".I command\n"
           ".B \\-\\-help\n"
           ".br\n"
           ".B tessmar\\-cli \\-\\-help\n"
           ".br\n"
           ".B tessmar\\-cli \\-\\-version\n"
           ".SH DESCRIPTION\n"
           ".B tessmar\\-cli\n"
           "lists, reads, checks, edits, analyses, copies and appends the recordings of telephone call loggers "
           "(Sun .au files, 8 kHz \\(*m\\-law, with the logger's header and extended entries). "
           "It shares its libraries with the desktop program\n"
           ".BR tessmar (1),\n"
           "so both read and write recordings alike.\n"
           ".PP\n"
           "Options may stand anywhere among the arguments; an option's value follows it as the next argument "
           "or after an equals sign (\\fB\\-\\-depth=2\\fR). \\fB\\-\\-\\fR ends the options.\n"
           ".PP\n"
           "The commands\n"
           ".BR scan ,\n"
           ".BR demo ,\n"
           ".BR info ,\n"
           ".BR verify ,\n"
           ".BR analyze ,\n"
           ".B copy\n"
           "and\n"
           ".B append\n"
           "print JSON Lines: one JSON object per line, with the fields each command names below. Texts are "
           "UTF\\-8; a field the recording does not state is null. Problems with single files go to standard "
           "error, prefixed with the file's path, and the command goes on with the next file.\n"
           ".SH COMMANDS\n";
    // Commands appear in table order, each under the COMMANDS heading written just above.
    for (const Command &command : all)
        writeCommand(out, command);
    // These closing sections are fixed text that does not come from the table, so a new settings
    // file or exit code has to be added here by hand.
    out << ".SH EXIT STATUS\n"
           ".TP\n.B 0\nSuccess.\n"
           ".TP\n.B 1\nThe operation failed, for at least one file; the messages are on standard error.\n"
           ".TP\n.B 2\nBad usage: an unknown command or option, or a missing or malformed argument.\n"
           ".SH FILES\n"
           ".TP\n.I ~/.local/share/tessmar/DTMF.ini\n"
           "The DTMF detector settings that\n.B analyze\nreads, as the program's preferences wrote them.\n"
           ".TP\n.I ~/.local/share/tessmar/CID.ini\n"
           "The caller\\-ID decoder settings that\n.B analyze\nreads.\n"
           ".TP\n.I /usr/share/tessmar/timestamp/\n"
           "The spoken timestamp clips that\n.B copy \\-\\-timestamps\nand\n.B append\n"
           "use unless \\fB\\-\\-stock\\-audio\\fR names other ones. A folder named\n.I timestamp\n"
           "beside the program is used first.\n"
           ".TP\n.I ROOT/.../*.xml\n"
           "The loggers' XML catalogs (every file ending in .xml below ROOT) that\n.B scan \\-\\-mode xml\n"
           "reads.\n"
           ".SH ENVIRONMENT\n"
           ".TP\n.B XDG_DATA_HOME\n"
           "Moves the settings folder to\n.IR $XDG_DATA_HOME/tessmar .\n"
           ".TP\n.B TZ\n"
           "The time zone of the start times and file times.\n"
           ".SH SEE ALSO\n"
           ".BR tessmar (1)\n";
}

} // namespace cli
