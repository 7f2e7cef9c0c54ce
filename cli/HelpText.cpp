/*
 * Renders the command table as plain-text help. usageLine and optionSynopsis build single lines,
 * paragraphs splits a description at blank lines, and writeWrapped fills words into lines of at
 * most 79 characters at a given indent. writeOverview lists every command with its summary;
 * writeCommandHelp prints the usage line, the summary, each option with its help aligned at column
 * 30, and then the description paragraphs.
 */
#include "HelpText.h"

#include <algorithm>

namespace cli {

namespace {

// A single word longer than the room left on an empty line is still written whole, so such a line
// can run past this width.
constexpr std::size_t kWidth = 79;

/// `text` broken at blanks into lines of at most kWidth characters, each
/// after `indent` blanks; the first line continues what `out` has of its
/// current line, which is `used` characters long.
void writeWrapped(std::ostream &out, std::string_view text, std::size_t indent, std::size_t used)
{
    std::size_t column = used;
    // lineEmpty means nothing but indent is on the line yet, so the first word gets no leading
    // blank. With used 17 and indent 30, 13 blanks are padded and the help starts exactly at
    // column 30.
    bool lineEmpty = used <= indent;
    if (column < indent) {
        out << std::string(indent - column, ' ');
        column = indent;
    }
    while (!text.empty()) {
        // Splitting at single blanks turns a run of blanks into empty words, which are skipped, so
        // any run collapses to one blank in the output.
        const std::size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
        if (word.empty())
            continue;
        // Breaks before a word when the blank plus the word would pass the width: at column 75, a
        // 6-letter word needs 75+1+6 = 82 > 79, so it starts the next line.
        if (!lineEmpty && column + 1 + word.size() > kWidth) {
            out << '\n' << std::string(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out << ' ';
            ++column;
        }
        out << word;
        column += word.size();
        lineEmpty = false;
    }
    // The newline is written even for empty text, so every call ends its line.
    out << '\n';
}

} // namespace

std::string optionSynopsis(const Option &option)
{
    std::string text = "--" + std::string(option.name);
    if (!option.argument.empty())
        text += " " + std::string(option.argument);
    return text;
}

std::string usageLine(const Command &command)
{
    std::string line = "tessmar-cli " + std::string(command.name);
    // Required options are spelled out in table order, while the optional ones collapse into a
    // single [OPTIONS].
    bool anyOptional = false;
    for (const Option &option : command.options) {
        if (option.required)
            line += " " + optionSynopsis(option);
        else
            anyOptional = true;
    }
    if (anyOptional)
        line += " [OPTIONS]";
    if (!command.operands.empty())
        line += " " + std::string(command.operands);
    return line;
}

std::vector<std::string_view> paragraphs(std::string_view text)
{
    std::vector<std::string_view> result;
    while (!text.empty()) {
        // "A\n\nB" yields "A" and "B"; a trailing "\n\n" adds no empty paragraph, because the loop
        // ends once the text is empty.
        const std::size_t end = text.find("\n\n");
        result.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 2);
    }
    return result;
}

void writeOverview(std::ostream &out, std::span<const Command> all)
{
    out << "Usage: tessmar-cli COMMAND [OPTIONS] [ARGS...]\n"
           "       tessmar-cli COMMAND --help\n"
           "       tessmar-cli --version\n\n"
           "Work with call-logger recordings from the command line.\n\n"
           "Commands:\n";
    for (const Command &command : all) {
        std::string name(command.name);
        // Names shorter than 10 characters are padded so summaries line up at column 14 (2+10+2);
        // a longer name pushes its summary right.
        name.resize(std::max<std::size_t>(name.size(), 10), ' ');
        out << "  " << name << "  " << command.summary << '\n';
    }
    out << "\nExit codes: 0 success, 1 operation failed, 2 bad usage.\n";
}

void writeCommandHelp(std::ostream &out, const Command &command)
{
    out << "Usage: " << usageLine(command) << "\n\n" << command.summary << ".\n";
    if (!command.options.empty()) {
        out << "\nOptions:\n";
        for (const Option &option : command.options) {
            const std::string synopsis = "  " + optionSynopsis(option);
            // A long synopsis gets its help on the next line.
            constexpr std::size_t kHelpColumn = 30;
            out << synopsis;
            // A synopsis over 28 characters leaves no two-blank gap before column 30. "
            // --line-name never|if-not-set|always" is 37 characters long, so its help starts on
            // the next line; "  --mode xml|file" is 17, so its help follows on the same line.
            if (synopsis.size() + 2 > kHelpColumn) {
                out << '\n';
                writeWrapped(out, option.help, kHelpColumn, 0);
            } else {
                writeWrapped(out, option.help, kHelpColumn, synopsis.size());
            }
        }
    }
    for (const std::string_view paragraph : paragraphs(command.description)) {
        out << '\n';
        writeWrapped(out, paragraph, 0, 0);
    }
}

} // namespace cli
