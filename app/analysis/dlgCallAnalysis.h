#pragma once

#include "AnalysisTask.h"
#include "ApplyTask.h"
#include "RecordingAnalysisResult.h"

#include <QDialog>
#include <QHash>
#include <QStringList>

#include <memory>
#include <vector>

namespace Ui {
class dlgCallAnalysis;
}
class QTableWidgetItem;

/// Analyses the given recordings in the background as soon as it is built,
/// shows next to each recording's stored values (as its file read when its
/// analysis started) what the analysis found, offers every finding that
/// `changedFindings` counts as a change as a checked cell, and writes the
/// marked cells when "Apply selected" is pressed (then the dialog is
/// accepted and later results are ignored). Closing it stops the analysis
/// and writes nothing. User-interface thread only.
class dlgCallAnalysis : public QDialog {
    Q_OBJECT
public:
    enum Column { ColRecording, ColDirection, ColDtmf, ColCallerId, ColCallerName, ColPath, ColumnCount };

    explicit dlgCallAnalysis(std::vector<RecordingInfoPtr> recordings, QWidget *parent = nullptr);
    ~dlgCallAnalysis() override;

public Q_SLOTS:
    void updateRecordingEntry(RecordingAnalysisResult res);
    /// Stops the analysis and rejects; ignored while the marked values are
    /// being written, so that a write is never cut short by Escape.
    void reject() override;

private Q_SLOTS:
    void on_btnMarkAll_clicked();
    void on_btnUnmarkAll_clicked();
    void on_btnMarkSelected_clicked();
    void on_btnUnmarkSelected_clicked();
    void on_btnApply_clicked();
    void on_btnClose_clicked();

private:
    // Connected by hand, queued: the tasks signal from pool threads.
    void on_analysis_task_done();
    void on_analysis_task_progress(float value);
    void on_analysis_task_error(const QString &description);
    void on_apply_task_done();
    void on_apply_task_progress(float value);
    void on_apply_task_error(const QString &description);

    void buildTable();
    void fillRow(int row, const RecordingInfo &record);
    /// Checks or unchecks those of `cells` that offer a change.
    static void setMarks(const QList<QTableWidgetItem *> &cells, bool marked);
    QList<QTableWidgetItem *> allCells() const;
    /// Shows the errors one box after another, never one box inside another.
    void showError(const QString &description);
    void acceptWhenApplied();

    std::unique_ptr<Ui::dlgCallAnalysis> ui;
    AnalysisTask m_analysisTask;
    std::unique_ptr<ApplyTask> m_applyTask;
    std::vector<RecordingInfoPtr> m_recordings;
    QHash<QString, RecordingAnalysisResult> m_results;
    QHash<QString, int> m_rowByPath;
    QStringList m_pendingErrors;
    bool m_showingErrors = false;
    bool m_applied = false;
};
