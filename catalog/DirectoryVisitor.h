#pragma once

#include "directoryVisitor.h"

class AudioDirectoryFileScanner;

/// Forwards the enumerator's reports to the file-system scanner; called on
/// the enumerator's thread.
class DirectoryVisitor : public dirmonitor::directoryVisitor {
public:
    explicit DirectoryVisitor(AudioDirectoryFileScanner *scanner) : m_scanner(scanner) {}

    void visitFiles(std::shared_ptr<dirmonitor::pathList> files) override;
    bool visitDirectory(const std::string &path) override;
    void visitEnd() override;

private:
    AudioDirectoryFileScanner *m_scanner;
};
