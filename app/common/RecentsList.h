#pragma once

#include <QObject>
#include <QStringList>

/// The folders scanned before, newest first, each once. No length limit.
class RecentsList : public QObject {
    Q_OBJECT
public:
    explicit RecentsList(QObject *parent = nullptr);

    const QStringList &paths() const { return m_paths; }
    void setPaths(const QStringList &paths);
    /// Moves `path` to the front, dropping older equal entries.
    void add(const QString &path);

Q_SIGNALS:
    void changed();

private:
    QStringList m_paths;
};
