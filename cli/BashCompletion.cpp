/*
 * Writes a bash completion script built from the command table. Two helper shell functions
 * complete file and folder names. The main function completes the command name in the first word.
 * Then a case statement picks each command's option list and operand completer. A second case,
 * keyed on the command name plus the previous word, completes an option's value according to
 * valueKind of its placeholder. Once a bare `--` appears after the command, only operands are
 * completed.
 */
#include "BashCompletion.h"

#include <string>
#include <string_view>

namespace cli {

namespace {

enum class ValueKind { Free, Choice, File, Folder };

// The '|' test comes first, so a placeholder such as "FILE|DIR" counts as a Choice. The FILE, DIR
// and ROOT prefixes come next. Anything else, an empty placeholder included, is Free.
ValueKind valueKind(std::string_view placeholder)
{
    if (placeholder.find('|') != std::string_view::npos)
        return ValueKind::Choice;
    if (placeholder.starts_with("FILE"))
        return ValueKind::File;
    if (placeholder.starts_with("DIR") || placeholder.starts_with("ROOT"))
        return ValueKind::Folder;
    return ValueKind::Free;
}

// Turns "a|b|c" into "a b c", the space-separated word list that compgen -W expects.
std::string words(std::string_view choices)
{
    std::string result(choices);
    for (char &c : result)
        if (c == '|')
            c = ' ';
    return result;
}

/// What the script does for a value of `kind`, ending the completion.
std::string completeValue(ValueKind kind, std::string_view placeholder)
{
    // Each result is the body of a shell case arm and ends in `return ;;`, so once a value is
    // offered the script stops and does not fall through to options or operands.
    switch (kind) {
    case ValueKind::Choice:
        return "COMPREPLY=($(compgen -W '" + words(placeholder) + "' -- \"$cur\")); return ;;";
    case ValueKind::File:
        return "_tessmar_cli_files \"$cur\"; return ;;";
    case ValueKind::Folder:
        return "_tessmar_cli_folders \"$cur\"; return ;;";
    case ValueKind::Free:
        break;
    }
    // A number, a date or a text: nothing sensible to offer.
    return "return ;;";
}

// Names the shell function the script calls with the current word for operands. ':' is the shell's
// no-op command, so Free and Choice operands get no suggestions.
std::string operandsFunction(std::string_view operands)
{
    switch (valueKind(operands)) {
    case ValueKind::File:
        return "_tessmar_cli_files";
    case ValueKind::Folder:
        return "_tessmar_cli_folders";
    default:
        return ":";
    }
}

} // namespace

void writeBashCompletion(std::ostream &out, std::span<const Command> all)
{
    out << "# bash completion for tessmar-cli\n"
           "# Generated from tessmar-cli's command table; edit cli/Commands.cpp, not this file.\n\n"
           "_tessmar_cli_files()\n"
           "{\n"
           "    compopt -o filenames 2>/dev/null\n"
           "    local IFS=$'\\n'\n"
           "    COMPREPLY=($(compgen -f -- \"$1\"))\n"
           "}\n\n"
           "_tessmar_cli_folders()\n"
           "{\n"
           "    compopt -o filenames 2>/dev/null\n"
           "    local IFS=$'\\n'\n"
           "    COMPREPLY=($(compgen -d -- \"$1\"))\n"
           "}\n\n"
           "_tessmar_cli()\n"
           "{\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]}\n"
           "    local prev=${COMP_WORDS[COMP_CWORD-1]}\n"
           "    COMPREPLY=()\n"
           "    if ((COMP_CWORD == 1)); then\n"
           "        COMPREPLY=($(compgen -W '";
    // Each name is followed by a space, so the list runs straight into the global --help and
    // --version words.
    for (const Command &command : all)
        out << command.name << ' ';
    out << "--help --version' -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    local options operands\n"
           "    case ${COMP_WORDS[1]} in\n";
    for (const Command &command : all) {
        // --help is put first in every command's option list because it is not among the command's
        // table entries.
        out << "    " << command.name << ")\n        options='--help";
        for (const Option &option : command.options)
            out << " --" << option.name;
        out << "'\n        operands=" << operandsFunction(command.operands) << "\n        ;;\n";
    }
    // An unknown first word ends completion. A `--` anywhere between the command and the current
    // word means only operands follow, so options are no longer offered.
    out << "    *)\n"
           "        return\n"
           "        ;;\n"
           "    esac\n"
           "    local i\n"
           "    for ((i = 2; i < COMP_CWORD; i++)); do\n"
           "        if [[ ${COMP_WORDS[i]} == -- ]]; then\n"
           "            $operands \"$cur\"\n"
           "            return\n"
           "        fi\n"
           "    done\n"
           "    case \"${COMP_WORDS[1]} $prev\" in\n";
    for (const Command &command : all) {
        for (const Option &option : command.options) {
            // A flag takes no value and gets no arm. When no arm matches, the script goes on to
            // offer options or operands.
            if (option.argument.empty())
                continue;
            out << "    \"" << command.name << " --" << option.name << "\") "
                << completeValue(valueKind(option.argument), option.argument) << '\n';
        }
    }
    // A word starting with '-' completes from the chosen command's option list; anything else goes
    // to its operand function.
    out << "    esac\n"
           "    if [[ $cur == -* ]]; then\n"
           "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
           "    else\n"
           "        $operands \"$cur\"\n"
           "    fi\n"
           "}\n\n"
           "complete -F _tessmar_cli tessmar-cli\n";
}

} // namespace cli
