#pragma once

#include "RecordingAdapter.h"

/// The export columns: "Date", "Time", "Line", "Dir", "Duration", "Number",
/// "DTMF", "CID", "CIDName", "Notes", "Path", always in this order.
class ColumnListRecordingAdapter final : public RecordingAdapter {
public:
    static const QStringList &allColumns();

    /// `columns` names the columns to give; an empty list gives all of them.
    explicit ColumnListRecordingAdapter(QStringList columns);

    /// The list given at construction, unchanged.
    QStringList header() const override;
    /// The texts of the chosen columns, in the fixed column order, ready to be
    /// put between double quotes: notes escaped by escapeNotes, double quotes
    /// doubled in every other text.
    QStringList row(const RecordingInfo &record) const override;

private:
    QStringList m_columns;
};
