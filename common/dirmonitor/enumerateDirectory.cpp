#include "enumerateDirectory.h"

#include "interruption.h"
#include "launchWorker.h"

#include <cstring>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace dirmonitor {

namespace {

enum class entryKind { file, folder, other };

// The listing's own entry types answer without a system call per entry;
// only a symbolic link (or a file system that gives no types) is looked at.
entryKind kindOf(const std::string &path, unsigned char type)
{
    struct stat st { };
    switch (type) {
    case DT_REG:
        return entryKind::file;
    case DT_DIR:
        return entryKind::folder;
    case DT_LNK:
        // Links to files count as files; links to folders are not followed.
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? entryKind::file : entryKind::other;
    case DT_UNKNOWN:
        if (::lstat(path.c_str(), &st) != 0)
            return entryKind::other;
        if (S_ISLNK(st.st_mode))
            return kindOf(path, DT_LNK);
        return S_ISDIR(st.st_mode) ? entryKind::folder : S_ISREG(st.st_mode) ? entryKind::file : entryKind::other;
    default:
        return entryKind::other;
    }
}

/// `folder` joined with `name` as a path object joins them.
std::string join(const std::string &folder, const char *name)
{
    std::string path;
    const std::size_t length = std::strlen(name);
    path.reserve(folder.size() + 1 + length);
    path.append(folder);
    if (!path.empty() && path.back() != '/')
        path += '/';
    path.append(name, length);
    return path;
}

/// Closes the listing on every way out of the loop.
struct folderListing {
    DIR *dir;
    ~folderListing()
    {
        if (dir)
            ::closedir(dir);
    }
};

} // namespace

// The C library's listing rather than a directory iterator: the iterator
// builds a path object per entry, which cost a scan more than reading the
// entry's header did.
void enumerateFolders(std::deque<fs::path> roots, directoryVisitor &visitor)
{
    std::deque<std::string> folders;
    for (auto &root : roots)
        folders.push_back(root.string());
    auto batch = std::make_shared<pathList>();
    batch->reserve(kEnumerationBatchSize);
    while (!folders.empty()) {
        const std::string folder = std::move(folders.front());
        folders.pop_front();
        if (!visitor.visitDirectory(folder))
            continue;
        actor::interruption_point();

        // A folder that cannot be listed, or stops listing midway, contributes what was read.
        const folderListing listing { ::opendir(folder.c_str()) };
        if (!listing.dir)
            continue;
        while (const dirent *entry = ::readdir(listing.dir)) {
            const char *name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            actor::interruption_point();
            std::string path = join(folder, name);
            switch (kindOf(path, entry->d_type)) {
            case entryKind::folder:
                folders.push_back(std::move(path));
                break;
            case entryKind::file:
                batch->push_back(std::move(path));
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
