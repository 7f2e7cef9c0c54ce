#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

/// Writes an executable shell script that stands in for an outside program
/// (a transcriber, xdg-email) in a test.
inline void writeStandInProgram(const QString &path, const QByteArray &body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("can't write %s", qPrintable(path));
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
