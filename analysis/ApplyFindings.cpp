/*
 * Writes chosen call-analysis findings back into recording headers. changedFindings compares a
 * result with the header's current values. applyFindings refuses missing, unopenable or violated
 * files, keeps only the changed fields that are also marked, and sets each one while OldValues
 * gathers the replaced text. It optionally appends that text to the notes and flushes once.
 * applyAllFindings walks the list in order and reports each failure and each step's progress
 * through callbacks without stopping at an error.
 */
#include "ApplyFindings.h"
#include "LocalPath.h"

#include "xavRecording.h"

#include <QFile>

#include <filesystem>
#include <stdexcept>

namespace {

const char *directionText(std::optional<direction_t> direction)
{
    // An unknown direction gives an empty string, so replacing it is noted as Dir "".
    return !direction ? "" : *direction == incoming ? "IN" : "OUT";
}

/// Collects the old values of the fields a write replaces, for the notes.
class OldValues {
public:
    void note(const char *label, const std::string &oldValue, const std::string &newValue)
    {
        // Unchanged values are left out. The first noted value opens the line with its prefix, and
        // later ones follow after a comma, e.g. Dir "IN", DTMF "123".
        if (oldValue == newValue)
            return;
        m_line += m_line.empty() ? "Old values before call analysis: " : ", ";
        m_line += std::string(label) + " \"" + oldValue + '"';
    }

    void appendTo(prop<std::string> &notes) const
    {
        if (m_line.empty())
            return;
        std::string text = notes.get();
        // Notes that do not end in a newline get one, so the old-values line starts on a line of
        // its own; empty notes get the line alone.
        if (!text.empty() && text.back() != '\n')
            text += '\n';
        notes.set(text + m_line);
    }

private:
    std::string m_line;
};

void setText(prop<std::string> &field, const QString &value, const char *label, OldValues &old)
{
    const std::string text = value.toStdString();
    old.note(label, field.get(), text);
    field.set(text);
}

bool anyMark(const RecordingAnalysisResult &changes)
{
    return changes.directionMark || changes.dtmfMark || changes.callerIdMark || changes.callerNameMark;
}

bool changesText(const std::optional<QString> &found, const QString &stored)
{
    // An absent or empty finding never counts as a change, so finding nothing keeps the stored
    // text.
    return found && !found->isEmpty() && *found != stored;
}

} // namespace

HeaderValues headerValuesOf(xavRecording &recording)
{
    return {recording.decoding.direction.get(), QString::fromStdString(recording.decoding.outgoingDTMF.get()),
            QString::fromStdString(recording.decoding.incomingCID.get()),
            QString::fromStdString(recording.decoding.cidName.get())};
}

FindingChanges changedFindings(const RecordingAnalysisResult &result, const HeaderValues &header)
{
    FindingChanges changes;
    // The outer optional says a direction finding is present, the inner one that a direction was
    // found; both must be set and differ from the header.
    changes.direction = result.newDirection && result.newDirection->has_value()
                        && *result.newDirection != header.direction;
    changes.dtmf = changesText(result.newDtmf, header.dtmf);
    changes.callerId = changesText(result.newCallerId, header.callerId);
    changes.callerName = changesText(result.newCallerName, header.callerName);
    return changes;
}

FindingChanges applyFindings(const std::string &path, const RecordingAnalysisResult &changes,
                             bool appendOldValuesToNotes)
{
    std::error_code error;
    // The error_code overload does not throw; a failed query reads as false and is reported like a
    // missing file.
    if (!std::filesystem::is_regular_file(path, error))
        throw std::runtime_error("\"" + path + "\" does not exist or is not a recording file");
    xavRecording recording(path);
    // A recording object for a file it cannot open would create a new one.
    if (recording.internals.state() == baseRecording::headerState::newFile)
        throw std::runtime_error("\"" + path + "\" cannot be opened");
    // With no mark the file is only read. This return comes before the violated-header check, so
    // an unmarked result never raises formatViolation.
    if (!anyMark(changes))
        return {};
    // Refused before comparing: the values of a violated header are defaults
    // or guesses, and a write would replace the words a repair works from.
    if (recording.internals.state() == baseRecording::headerState::violated)
        throw baseRecording::formatViolation();

    // A field is written only when it differs from the header as it is now and is also marked.
    FindingChanges write = changedFindings(changes, headerValuesOf(recording));
    write.direction = write.direction && changes.directionMark;
    write.dtmf = write.dtmf && changes.dtmfMark;
    write.callerId = write.callerId && changes.callerIdMark;
    write.callerName = write.callerName && changes.callerNameMark;
    if (!write.any())
        return write;

    OldValues old;
    if (write.direction) {
        old.note("Dir", directionText(recording.decoding.direction.get()), directionText(**changes.newDirection));
        recording.decoding.direction.set(*changes.newDirection);
    }
    if (write.callerId)
        setText(recording.decoding.incomingCID, *changes.newCallerId, "Caller ID", old);
    if (write.dtmf)
        setText(recording.decoding.outgoingDTMF, *changes.newDtmf, "DTMF", old);
    if (write.callerName)
        setText(recording.decoding.cidName, *changes.newCallerName, "Caller Name", old);
    if (appendOldValuesToNotes)
        old.appendTo(recording.user.notes);
    // One flush, reached only when at least one field was set; files with nothing to write return
    // earlier and are not touched.
    recording.file.flush();
    return write;
}

void applyAllFindings(const QHash<QString, RecordingAnalysisResult> &results,
                      const std::vector<RecordingInfoPtr> &recordings, bool appendOldValuesToNotes,
                      const ApplyCallbacks &callbacks)
{
    const std::size_t count = recordings.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (callbacks.stopRequested && callbacks.stopRequested())
            return;
        const QString &path = recordings[i]->path;
        try {
            // A path without an entry gets QHash's default-constructed result; the file checks in
            // applyFindings still run for it.
            applyFindings(localpath::toBytes(path), results.value(path), appendOldValuesToNotes);
        } catch (const std::exception &) {
            // The exception text is dropped: the message names only the path, and the loop goes on
            // to the next recording.
            if (callbacks.error)
                callbacks.error(QStringLiteral("Can't apply changes to recording:\n%1").arg(path));
        }
        // Progress counts attempted recordings, failed ones included: the 2nd of 4 reports 0.5.
        if (callbacks.progress)
            callbacks.progress(static_cast<float>(i + 1) / static_cast<float>(count));
    }
}
