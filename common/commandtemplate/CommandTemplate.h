#pragma once

#include <QString>
#include <QStringList>

class StringTemplateParser;

/// A program and its arguments, run without a shell.
struct CommandLine {
    QString program;
    QStringList arguments;
};

/// Splits a command template at blanks; double quotes group, three double
/// quotes in a row stand for one literal double quote.
QStringList splitCommandTemplate(const QString &commandTemplate);

/// Splits first and substitutes the variables inside each part afterwards, so
/// a value with blanks, quotes or a leading "-" stays exactly one argument and
/// can never add arguments of its own. An empty template gives an empty program.
CommandLine buildCommandLine(const QString &commandTemplate, const StringTemplateParser &parser);

/// The executable that starting `program` would run: a name without "/" is
/// looked up on PATH, a path must name an executable file. Empty when there is none.
QString findProgram(const QString &program);
