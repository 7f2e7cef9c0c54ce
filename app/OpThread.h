#pragma once

#include <QThread>

#include <memory>

class RecordingsOperation;

/// The thread of one bulk operation: runs its perform() and nothing else.
/// The owner waits for it before destroying it.
class OpThread : public QThread {
    Q_OBJECT
public:
    explicit OpThread(std::shared_ptr<RecordingsOperation> operation, QObject *parent = nullptr);

protected:
    void run() override;

private:
    std::shared_ptr<RecordingsOperation> m_operation;
};
