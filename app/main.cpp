/*
 * Starts the program. It answers --version before anything else, registers the catalog meta-types,
 * and adds the executable's folder and its plugin sub-folders to Qt's library paths while no
 * application object exists yet. Only then does it build the application, show the main window and
 * run the event loop.
 */
#include "MainWindow.h"

#include "CatalogMetaTypes.h"
#include "RecordingAnalysisResult.h"

#include "TessmarApplication.h"
#include <QDebug>
#include <QStyleFactory>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace {

// The application object does not exist yet, so its applicationDirPath()
// cannot be asked; the kernel knows the executable.
QString executableFolder()
{
    std::error_code error;
    // /proc/self/exe is a Linux kernel link. When it can't be read, the empty result makes
    // addPluginFolders add nothing.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return QString::fromStdString(exe.parent_path().string());
}

void addPluginFolders()
{
    static const char *const kSuffixes[] = {"/plugins/audio", "/plugins/bearer", "/plugins/canbus",
        "/plugins/designer", "/plugins/gamepads", "/plugins/generic", "/plugins/iconengines",
        "/plugins/imageformats", "/plugins/mediaservice", "/plugins/platforms", "/plugins/platformthemes",
        "/plugins/playlistformats", "/plugins/printsupport", "/plugins/qmltooling", "/plugins/scenegraph",
        "/plugins/sqldrivers", "/plugins/styles"};
    const QString folder = executableFolder();
    if (folder.isEmpty())
        return;
    QStringList paths = QCoreApplication::libraryPaths();
    // Qt's own paths stay first. After them come the executable's folder and each suffix under it,
    // for example "<folder>/plugins/platforms".
    paths << folder;
    for (const char *suffix : kSuffixes)
        paths << folder + QLatin1String(suffix);
    QCoreApplication::setLibraryPaths(paths);
}

} // namespace

int main(int argc, char *argv[])
{
    // Answered before the application object exists, so it works without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::cout << "tessmar " << TESSMAR_VERSION << '\n';
            return 0;
        }
    }
    registerTessmarMetaTypes(registerRecordingAnalysisResult);
    qDebug() << "Available styles:" << QStyleFactory::keys();
    addPluginFolders();

    TessmarApplication app(argc, argv);
    MainWindow window;
    window.show();
    return app.exec();
}
