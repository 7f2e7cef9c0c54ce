/*
 * Checks an append's output and inputs on disk before anything is written. appendOutputState
 * compares the output with each recording by file identity and otherwise tells an existing name
 * from a free one. outputAmongInputsText words the refusal for the first case.
 * requireReadableRecordings opens each recording briefly and classifies it with fstat, throwing at
 * the first one that cannot be used.
 */
#include "AppendOutput.h"

#include "LocalPath.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

AppendOutputState appendOutputState(const QString &output, const std::vector<RecordingInfoPtr> &recordings)
{
    const fs::path out = localpath::toBytes(output);
    std::error_code ec;
    for (const RecordingInfoPtr &recording : recordings) {
        // Any error, such as an output that does not exist yet, sets ec and yields false, so that
        // recording is simply passed over.
        if (fs::equivalent(out, localpath::toBytes(recording->path), ec))
            return AppendOutputState::AmongInputs;
    }
    // A dangling link is a name the output would replace all the same.
    return fs::exists(fs::symlink_status(out, ec)) ? AppendOutputState::Existing : AppendOutputState::Free;
}

QString outputAmongInputsText(const QString &output)
{
    return QStringLiteral("The output file %1 is one of the recordings to append; writing it would destroy "
                          "that recording. Choose another output file.")
        .arg(output);
}

void requireReadableRecordings(const std::vector<RecordingInfoPtr> &recordings)
{
    for (const RecordingInfoPtr &recording : recordings) {
        const std::string path = localpath::toBytes(recording->path);
        // Non-blocking, so that a named pipe in the list cannot hang the check.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            const int error = errno;
            // A missing file carries only its path, so the caller can show it as not found; any
            // other open error adds strerror's reason.
            if (error == ENOENT)
                throw std::runtime_error(path);
            throw std::runtime_error(path + ": " + std::strerror(error));
        }
        struct stat info {};
        // When fstat fails, the file is accepted, since only a successful stat is classified.
        const bool statted = ::fstat(fd, &info) == 0;
        ::close(fd);
        if (statted && S_ISDIR(info.st_mode))
            throw std::runtime_error(path + ": a folder, not a recording");
        if (statted && !S_ISREG(info.st_mode))
            throw std::runtime_error(path + ": not a recording file");
    }
}
