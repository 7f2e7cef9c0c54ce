// The path and layout rules: root-relative paths, date folders, recording
// file names and the line/date/file layout.
#include "FuzzSupport.h"
#include "XAV-paths.h"

namespace {

bool isUtf8(const std::string &text)
{
    // A string counts as UTF-8 when it survives a round trip through QString unchanged; invalid
    // bytes would be replaced and then compare unequal.
    return QString::fromStdString(text).toStdString() == text;
}

void checkRelative(const std::string &path, const std::string &root)
{
    const auto relative = extractXAVRelativePathByRoot(path, root);
    // A result of "." stands for the root itself and is exempt from the shape checks.
    if (relative && *relative != ".") {
        if (relative->empty() || relative->front() == '/')
            fuzz::fail("a relative path is empty or starts with a separator");
        // The relative path must end the path and leave at least the root's length before it: path
        // "/r/a/b" with root "/r" and result "a/b" leaves 3 bytes, which is at least 2.
        if (!path.ends_with(*relative) || path.size() - relative->size() < root.size())
            fuzz::fail("a relative path is not the rest of the path after the root");
    }
    // The QString overload is compared only when both inputs are valid UTF-8, since otherwise the
    // conversion would change them.
    if (isUtf8(path) && isUtf8(root)) {
        const auto text = extractXAVRelativePathByRoot(QString::fromStdString(path), QString::fromStdString(root));
        if (text.has_value() != relative.has_value() || (text && text->toStdString() != *relative))
            fuzz::fail("the byte and text forms of the root rule disagree");
    }
}

void checkName(const std::string &name)
{
    if (const auto date = parseDateFolderName(name)) {
        // A parsed date must format back to exactly the same text, so a name is accepted only as
        // the date it spells.
        if (!date->isValid() || date->toString(QStringLiteral("yyyyMMdd")).toStdString() != name)
            fuzz::fail("a date folder name reads as another date");
    }
    if (const auto time = parseRecordingFileName(name)) {
        if (!time->isValid())
            fuzz::fail("a recording file name gives an invalid time");
    }
    (void)isRecordingFile(name);
}

void checkLayout(const std::string &relative, bool isFolder, bool pellux)
{
    if (pathDepth(relative) < 0)
        fuzz::fail("negative path depth");
    const auto layout = parseLayoutPath(relative, isFolder, pellux);
    // Folder paths are only checked for parsing; a recording path must yield every component.
    if (!layout || isFolder)
        return;
    // A line component is expected exactly when pellux is false.
    if (layout->relativePath != relative || !layout->date || !layout->time || layout->line.has_value() == pellux)
        fuzz::fail("a recording's layout path misses a component");
    // Empty components count for nothing: "a//b/" has the parts "a" and "b".
    std::string trimmed = relative;
    while (trimmed.ends_with('/'))
        trimmed.pop_back();
    // The file name must be the whole trimmed path or follow a '/': "L/d/f.au/" trims to
    // "L/d/f.au", where "f.au" follows a slash.
    if (!trimmed.ends_with(layout->time->fileName)
        || (trimmed.size() > layout->time->fileName.size()
            && trimmed[trimmed.size() - layout->time->fileName.size() - 1] != '/'))
        fuzz::fail("the layout's file name is not the path's last component");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::InputReader input(data, size);
    // Bit 0 of the flags selects a folder and bit 1 the pellux layout. The root takes 0 to 63
    // bytes and the path takes the rest; the path is also checked as a bare name.
    const std::uint8_t flags = input.byte();
    const std::string root = input.text(input.byte() % 64);
    const std::string path = input.text(input.restSize());

    checkRelative(path, root);
    checkName(path);
    checkLayout(path, flags & 1, flags & 2);
    return 0;
}
