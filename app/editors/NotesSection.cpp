/*
 * Reads and rewrites one tagged "[tag]…[/tag]" section of notes text, both through the same
 * regular expression.
 */
#include "NotesSection.h"

#include <QRegularExpression>

namespace {

QRegularExpression sectionExpression(const QString &tag)
{
    // The tags are escaped so their brackets match literally, and the greedy (.*) spans lines, so
    // in "[a]x[/a]y[/a]" the captured text is "x[/a]y".
    return QRegularExpression(QRegularExpression::escape(QStringLiteral("[%1]").arg(tag)) + QStringLiteral("(.*)")
            + QRegularExpression::escape(QStringLiteral("[/%1]").arg(tag)),
        QRegularExpression::DotMatchesEverythingOption);
}

} // namespace

QString extractNotesSection(const QString &tag, const QString &notes)
{
    const QRegularExpressionMatch match = sectionExpression(tag).match(notes);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString replaceNotesSection(const QString &tag, const QString &notes, const QString &text)
{
    // The rebuilt section always puts line feeds around the text, e.g. tag "t" and text "hi" give
    // "[t]\nhi\n[/t]".
    const QString section = QStringLiteral("[%1]\n%2\n[/%1]").arg(tag, text);
    const QRegularExpressionMatch match = sectionExpression(tag).match(notes);
    // Spliced by hand: a replacement string would read "\1" in a transcript as a back-reference.
    if (match.hasMatch())
        return notes.left(match.capturedStart()) + section + notes.mid(match.capturedEnd());
    if (notes.isEmpty())
        return section;
    // Existing notes gain a line feed before the appended section; empty notes become just the
    // section.
    return notes + QLatin1Char('\n') + section;
}
