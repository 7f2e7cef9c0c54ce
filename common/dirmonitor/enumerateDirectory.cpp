#include "enumerateDirectory.h"

#include "interruption.h"
#include "launchWorker.h"

#include <utility>

namespace fs = std::filesystem;

namespace dirmonitor {

namespace {

enum class entryKind { file, folder, other };

// The listing's own entry types answer without a system call per entry;
// only a symbolic link (or a file system that gives no types) is looked at.
entryKind kindOf(const fs::directory_entry &entry)
{
    std::error_code ec;
    const bool link = entry.is_symlink(ec);
    if (ec)
        return entryKind::other;
    if (link)
        return fs::is_regular_file(entry.status(ec)) ? entryKind::file : entryKind::other;
    if (entry.is_directory(ec))
        return entryKind::folder;
    if (!ec && entry.is_regular_file(ec) && !ec)
        return entryKind::file;
    return entryKind::other;
}

} // namespace

void enumerateFolders(std::deque<fs::path> folders, directoryVisitor &visitor)
{
    auto batch = std::make_shared<pathList>();
    batch->reserve(kEnumerationBatchSize);
    while (!folders.empty()) {
        const fs::path folder = std::move(folders.front());
        folders.pop_front();
        if (!visitor.visitDirectory(folder.string()))
            continue;
        actor::interruption_point();

        // A folder that cannot be listed, or stops listing midway, contributes what was read.
        std::error_code ec;
        for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec)) {
            actor::interruption_point();
            switch (kindOf(*it)) {
            case entryKind::folder:
                folders.push_back(it->path());
                break;
            case entryKind::file:
                batch->push_back(it->path().string());
                if (batch->size() == kEnumerationBatchSize) {
                    visitor.visitFiles(std::exchange(batch, std::make_shared<pathList>()));
                    batch->reserve(kEnumerationBatchSize);
                }
                break;
            case entryKind::other:
                break;
            }
        }
    }
    visitor.visitFiles(std::move(batch));
    visitor.visitEnd();
}

std::shared_ptr<void> enumerateDirectory(const std::string &root, std::shared_ptr<directoryVisitor> visitor)
{
    return actor::launchWorker("Directory enumerator for " + root,
        [root, visitor = std::move(visitor)] { enumerateFolders({ fs::path(root) }, *visitor); });
}

} // namespace dirmonitor
