/*
 * Keeps every path unique: setPaths keeps each first occurrence, and add removes equal entries
 * before prepending.
 */
#include "RecentsList.h"

RecentsList::RecentsList(QObject *parent) : QObject(parent) {}

void RecentsList::setPaths(const QStringList &paths)
{
    m_paths = paths;
    m_paths.removeDuplicates();
    Q_EMIT changed();
}

void RecentsList::add(const QString &path)
{
    m_paths.removeAll(path);
    m_paths.prepend(path);
    Q_EMIT changed();
}
