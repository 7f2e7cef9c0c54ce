// Renders the program's pictures into a folder: icongen OUTDIR NAME...
#include "IconPainter.h"

#include <QDir>
#include <QSaveFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

// Renders each picture named on the command line with icons::render and writes it under OUTDIR at
// the name's own relative path, creating any subfolders it needs. It exits with 2 on too few
// arguments, and with 1 at the first unknown name or failed write. QSaveFile replaces a file only
// when commit succeeds.
int main(int argc, char *argv[])
{
    // The offscreen platform lets QGuiApplication start without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: icongen OUTDIR NAME...\n");
        return 2;
    }
    const QDir out(args[1]);
    for (const QString &name : args.mid(2)) {
        const auto data = icons::render(name);
        if (!data) {
            std::fprintf(stderr, "icongen: no picture named %s\n", qPrintable(name));
            return 1;
        }
        const QString path = out.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(*data) != data->size() || !file.commit()) {
            std::fprintf(stderr, "icongen: cannot write %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
            return 1;
        }
    }
    return 0;
}
