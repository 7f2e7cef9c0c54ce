#pragma once

#include "RecordingInfo.h"

#include <QString>

#include <vector>

class QIODevice;
class RecordingAdapter;

/// How the cells' texts are written.
enum class CsvCells {
    raw, ///< as they are, for scripts
    spreadsheetSafe, ///< through spreadsheetSafeCell(), for spreadsheets
};

/// Writes the adapter's header line and one line per record, every value in
/// double quotes, separated by commas, lines ended by "\n", UTF-8 without a
/// byte-order mark. False when the file cannot be created or written.
bool writeCsv(const QString &filePath, const std::vector<RecordingInfoPtr> &recordings,
    const RecordingAdapter &adapter, CsvCells cells = CsvCells::raw);

/// "mm:ss", with hours ("hh:mm:ss") from one hour on or when asked, and
/// days ("dd:hh:mm:ss") from one day on. An unknown (negative) length gives "".
QString durationText(qint64 seconds, bool alwaysShowHours);

/// The same onto an open device (for example standard output).
bool writeCsv(QIODevice &device, const std::vector<RecordingInfoPtr> &recordings,
    const RecordingAdapter &adapter, CsvCells cells = CsvCells::raw);

/// The cell with an apostrophe in front when a spreadsheet would take it for
/// a formula (it starts with = + - @, a tab or a carriage return), unless it
/// is a plain phone number: digits, blanks, parentheses and dashes, with at
/// least one digit and at most one leading +. Caller-ID names come from the
/// telephone line, so anybody who calls can put a formula there.
QString spreadsheetSafeCell(const QString &value);

/// Line breaks become the two characters \n and \r, double quotes are doubled.
QString escapeNotes(const QString &notes);
