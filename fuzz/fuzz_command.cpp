// The transcription command template: split, then substitute. Whatever the
// template and the values, the command has exactly the template's words.
#include "CommandTemplate.h"
#include "FuzzSupport.h"
#include "StringTemplateParser.h"

#include <QMap>

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Input: NAME=VALUE lines, a blank line, then the template.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const qsizetype split = text.indexOf(QStringLiteral("\n\n"));
    const QString templateText = split < 0 ? text : text.mid(split + 2);
    QMap<QString, QString> variables;
    if (split >= 0) {
        for (const QString &line : text.left(split).split(QLatin1Char('\n'))) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (equals > 0)
                variables.insert(line.left(equals), line.mid(equals + 1));
        }
    }
    std::optional<StringTemplateParser> parser;
    try {
        parser.emplace(variables);
    } catch (const std::runtime_error &) {
        return 0; // two names differing only in case
    }

    const QStringList words = splitCommandTemplate(templateText);
    const CommandLine command = buildCommandLine(templateText, *parser);
    const qsizetype built = (command.program.isEmpty() && words.isEmpty()) ? 0 : 1 + command.arguments.size();
    if (built != words.size())
        fuzz::fail("the command has " + std::to_string(built) + " words, its template "
            + std::to_string(words.size()));
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &word = i == 0 ? command.program : command.arguments[i - 1];
        if (word != parser->parse(words[i]))
            fuzz::fail("a word of the command is not its template word substituted");
    }
    return 0;
}
