// The help texts, the manual page and the shell completion against the
// command table the parser reads: an option missing from any of them fails here.
#include "Command.h"
#include "RunProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

using testsupport::runProcess;

namespace {

/// True when `word` stands in `text` as a whole word (an option name, not the start of a longer one).
bool hasWord(const std::string &text, const std::string &word)
{
    // Tries each occurrence in turn, resuming one past the last start. A match counts when it
    // follows whitespace or the start of the text and is followed by the end or by anything but a
    // letter, digit or '-'. For example, in "--cid-name" the word "--cid" is followed by '-' and
    // is rejected.
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        const bool startsWord = at == 0 || std::isspace(static_cast<unsigned char>(text[at - 1]));
        const bool endsWord = end == text.size()
            || !(std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '-');
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

/// The words bash offers for the command line `words`, the last one being completed.
std::vector<std::string> completions(const std::vector<std::string> &words, const std::string &folder = ".")
{
    std::string array;
    for (const auto &word : words)
        array += " '" + word + "'";
    // The script enters the folder (exit 9 if it cannot), loads the completion file, sets
    // COMP_WORDS to the words and COMP_CWORD to the last index, calls the completion function and
    // prints COMPREPLY one entry per line.
    const std::string script = "cd '" + folder
        + "' || exit 9\nsource '" TESSMAR_CLI_COMPLETION "'\nCOMP_WORDS=(" + array + ")\nCOMP_CWORD="
        + std::to_string(words.size() - 1) + "\n_tessmar_cli\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
    // --norc and --noprofile keep the user's shell settings from adding to or changing the offered
    // words.
    const auto result = runProcess({ "/bin/bash", "--norc", "--noprofile", "-c", script });
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> offered;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            offered.push_back(line);
    // Sorting lets results compare with expected lists whatever order bash produced them in.
    std::sort(offered.begin(), offered.end());
    return offered;
}

bool offers(const std::vector<std::string> &offered, const std::string &word)
{
    return std::find(offered.begin(), offered.end(), word) != offered.end();
}

// Splits a choice list such as "first|all" on '|' and sorts it, giving {"all", "first"} to compare
// with sorted completions.
std::vector<std::string> choicesOf(std::string_view argument)
{
    std::vector<std::string> choices;
    std::string text(argument);
    std::istringstream parts(text);
    for (std::string part; std::getline(parts, part, '|');)
        choices.push_back(part);
    std::sort(choices.begin(), choices.end());
    return choices;
}

} // namespace

TEST(CliDocs, EveryCommandHelpListsEveryOptionOfItsTable)
{
    // The checks are driven from the command table the parser reads, so a new option must appear
    // in its command's help.
    for (const cli::Command &command : cli::commands()) {
        const std::string name(command.name);
        const auto help = runProcess({ TESSMAR_CLI, name, "--help" });
        EXPECT_EQ(help.exitCode, 0) << name;
        EXPECT_NE(help.out.find("Usage: tessmar-cli " + name), std::string::npos) << help.out;
        for (const cli::Option &option : command.options)
            EXPECT_TRUE(hasWord(help.out, "--" + std::string(option.name))) << name << " --" << option.name;
        // The top-level help must also name every command.
        const auto overview = runProcess({ TESSMAR_CLI, "--help" });
        EXPECT_TRUE(hasWord(overview.out, name)) << name;
    }
}

TEST(CliDocs, ManualPageRendersWithoutWarningsAndDocumentsEveryOption)
{
    // env sets MANWIDTH so the page renders at a fixed width; --warnings makes man report
    // formatting problems on stderr, which must stay empty.
    const auto rendered
        = runProcess({ "/usr/bin/env", "MANWIDTH=80", "man", "--warnings", "-l", TESSMAR_CLI_MANPAGE });
    ASSERT_EQ(rendered.exitCode, 0) << rendered.err;
    EXPECT_EQ(rendered.err, "");
    // Each command's section runs to the next one's.
    const std::string &page = rendered.out;
    const auto commands = cli::commands();
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const std::string name(commands[i].name);
        // Command headings are lines indented three spaces. The section for command i ends at the
        // next command's heading, or at EXIT STATUS for the last, so the page must list commands
        // in table order.
        const std::size_t begin = page.find("\n   " + name + "\n");
        ASSERT_NE(begin, std::string::npos) << name;
        const std::size_t end = i + 1 < commands.size()
            ? page.find("\n   " + std::string(commands[i + 1].name) + "\n")
            : page.find("\nEXIT STATUS\n");
        ASSERT_NE(end, std::string::npos) << name;
        const std::string section = page.substr(begin, end - begin);
        for (const cli::Option &option : commands[i].options)
            EXPECT_TRUE(hasWord(section, "--" + std::string(option.name))) << name << " --" << option.name;
        // Each section also needs an example command line.
        EXPECT_NE(section.find("$ tessmar-cli " + name), std::string::npos) << name << ": no example";
    }
    for (const char *heading : { "EXIT STATUS", "FILES", "SEE ALSO" })
        EXPECT_NE(page.find(std::string("\n") + heading + "\n"), std::string::npos) << heading;
}

TEST(CliDocs, CompletionOffersCommandsOptionsValuesAndFiles)
{
    // Completing the first word offers every command and --version.
    const auto first = completions({ "tessmar-cli", "" });
    for (const cli::Command &command : cli::commands())
        EXPECT_TRUE(offers(first, std::string(command.name))) << command.name;
    EXPECT_TRUE(offers(first, "--version"));

    testsupport::TempDir folder;
    std::ofstream(folder / "call.au") << "x";
    std::filesystem::create_directory(folder / "sub");
    for (const cli::Command &command : cli::commands()) {
        const std::string name(command.name);
        const auto options = completions({ "tessmar-cli", name, "--" });
        for (const cli::Option &option : command.options) {
            const std::string flag = "--" + std::string(option.name);
            EXPECT_TRUE(offers(options, flag)) << name << ' ' << flag;
            std::vector<std::string> expected;
            // A '|' list expects its sorted choices, DIR only the subfolder, FILE both the file
            // and the folder; options with any other argument are not checked.
            if (option.argument.find('|') != std::string_view::npos)
                expected = choicesOf(option.argument);
            else if (option.argument == "DIR")
                expected = { "sub" };
            else if (option.argument == "FILE")
                expected = { "call.au", "sub" };
            else
                continue;
            EXPECT_EQ(completions({ "tessmar-cli", name, flag, "" }, folder.path()), expected)
                << name << ' ' << flag;
        }
    }
    // A partial word completes to the matching file in the folder.
    EXPECT_EQ(
        completions({ "tessmar-cli", "info", "c" }, folder.path()), std::vector<std::string> { "call.au" });
    // After an option and its value, scan's next word is completed with folders only.
    EXPECT_EQ(completions({ "tessmar-cli", "scan", "--depth", "2", "" }, folder.path()),
        std::vector<std::string> { "sub" });
}

TEST(CliDocs, VersionIsTheProjectVersion)
{
    const auto result = runProcess({ TESSMAR_CLI, "--version" });
    EXPECT_EQ(result.exitCode, 0);
    // The output must be exactly one line holding the project version.
    EXPECT_EQ(result.out, "tessmar-cli " TESSMAR_PROJECT_VERSION "\n");
}
