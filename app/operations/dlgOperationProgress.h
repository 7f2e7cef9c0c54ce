#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class dlgOperationProgress;
}

/// The modal progress dialog that runRecordingsOperation shows and polls.
class dlgOperationProgress : public QDialog {
    Q_OBJECT
public:
    explicit dlgOperationProgress(QWidget *parent = nullptr);
    ~dlgOperationProgress() override;

    void setTitle(const QString &title);
    void setText(const QString &text);
    void setAbortable(bool abortable);
    void setRange(int minimum, int maximum);
    void setValue(int value);
    /// Whether the user pressed Abort.
    bool aborted() const { return m_aborted; }

Q_SIGNALS:
    /// The user pressed Abort (once).
    void abortPressed();

public Q_SLOTS:
    /// Escape and the title bar's close button: the dialog stays while the
    /// operation runs; where Abort is allowed they press it.
    void reject() override;

private Q_SLOTS:
    void on_btnAbort_clicked();

private:
    std::unique_ptr<Ui::dlgOperationProgress> ui;
    bool m_aborted = false;
};
