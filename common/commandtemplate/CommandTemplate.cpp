/*
 * Turns a command template into a program and its arguments, and resolves a program name to an
 * executable file; the splitting itself is QProcess::splitCommand's.
 */
#include "CommandTemplate.h"

#include "StringTemplateParser.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

QStringList splitCommandTemplate(const QString &commandTemplate)
{
    return QProcess::splitCommand(commandTemplate);
}

CommandLine buildCommandLine(const QString &commandTemplate, const StringTemplateParser &parser)
{
    QStringList parts = splitCommandTemplate(commandTemplate);
    // Each part is substituted on its own, after splitting: with NAME set to "a b", the template
    // `play $NAME` gives program play and the single argument "a b".
    for (QString &part : parts)
        part = parser.parse(part);
    CommandLine command;
    if (!parts.isEmpty())
        command.program = parts.takeFirst();
    command.arguments = parts;
    return command;
}

QString findProgram(const QString &program)
{
    if (program.isEmpty())
        return {};
    if (!program.contains(QLatin1Char('/')))
        return QStandardPaths::findExecutable(program);
    const QFileInfo file(program);
    // A path with a slash but not starting with one is resolved against the current folder; a
    // folder or a non-executable file gives an empty result.
    return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
}
