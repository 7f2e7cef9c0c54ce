/*
 * Picks which of the table's selected and checked recordings an operation gets, asking the user
 * only when both lists are non-empty and differ.
 */
#include "RecordingsForOperation.h"

#include "dlgChooseSelectedOrChecked.h"

#include <algorithm>

namespace {

bool samePaths(const std::vector<RecordingInfoPtr> &a, const std::vector<RecordingInfoPtr> &b)
{
    // The four-iterator std::equal treats lists of different lengths as different, and [a,b]
    // against [b,a] also differs, so both cases lead to the question.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](const RecordingInfoPtr &x, const RecordingInfoPtr &y) { return x->path == y->path; });
}

} // namespace

std::vector<RecordingInfoPtr> recordingsForOperation(const std::vector<RecordingInfoPtr> &selected,
    const std::vector<RecordingInfoPtr> &checked, const std::function<int()> &askWhichOnes)
{
    if (selected.empty())
        return checked;
    if (checked.empty() || samePaths(selected, checked))
        return selected;
    switch (askWhichOnes()) {
    case dlgChooseSelectedOrChecked::Selected:
        return selected;
    case dlgChooseSelectedOrChecked::Checked:
        return checked;
    // Cancelled, or any other answer, yields no recordings.
    default:
        return {};
    }
}

std::vector<RecordingInfoPtr> recordingsForOperation(const std::vector<RecordingInfoPtr> &selected,
    const std::vector<RecordingInfoPtr> &checked, QWidget *parent)
{
    return recordingsForOperation(selected, checked, [parent] {
        dlgChooseSelectedOrChecked dialog(parent);
        dialog.exec();
        return dialog.choice();
    });
}
