#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

/// The program's pictures, drawn in code so that they belong to this project.
namespace icons {

/// The image (or, for ".gif", the file contents) of the picture `name`
/// ("actions/copy.png", "app-48.png", "loading.gif", ...); empty for an unknown name.
std::optional<QByteArray> render(const QString &name);

/// A static picture at its pixel size; null for an unknown name.
QImage picture(const QString &name);

} // namespace icons
