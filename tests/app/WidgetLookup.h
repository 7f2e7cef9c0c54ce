#pragma once

#include <QString>
#include <QWidget>
#include <QtGlobal>

/// The named child of a form; a test whose form lacks it cannot go on.
template <typename T> T *child(QWidget &parent, const char *name)
{
    T *widget = parent.findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("no child %s", name);
    return widget;
}
