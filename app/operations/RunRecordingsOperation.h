#pragma once

#include <memory>

class QWidget;
class RecordingsOperation;

/// User-interface thread only. Runs `operation` to its end on an OpThread
/// while a modal dlgOperationProgress over `parent` shows its progress, passes
/// on the user's Abort and serves the operation's calls into this thread.
/// A failure is shown in an "Error" box. Returns whether the operation succeeded.
bool runRecordingsOperation(QWidget *parent, std::shared_ptr<RecordingsOperation> operation);
