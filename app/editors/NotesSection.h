#pragma once

#include <QString>

// A tagged section of a recording's notes: "[tag]\n" text "\n[/tag]". It lets
// a program keep its own text in the notes beside what users write there.

/// The text between the first opening and the last closing tag, with the line
/// feeds around it; empty when the notes hold no such section.
QString extractNotesSection(const QString &tag, const QString &notes);

/// The notes with the section (from the first opening to the last closing tag)
/// replaced by one holding `text`, or with the section appended on a line of
/// its own when there is none. `text` is taken literally.
QString replaceNotesSection(const QString &tag, const QString &notes, const QString &text);
