#pragma once

#include "directoryVisitor.h"

class AudioDirectoryXMLScanner;

/// Forwards the enumerator's reports to the XML catalog scanner; called on
/// the enumerator's thread.
class XMLDirectoryVisitor : public dirmonitor::directoryVisitor {
public:
    explicit XMLDirectoryVisitor(AudioDirectoryXMLScanner *scanner) : m_scanner(scanner) {}

    void visitFiles(std::shared_ptr<dirmonitor::pathList> files) override;
    bool visitDirectory(const std::string &path) override;
    void visitEnd() override;

private:
    AudioDirectoryXMLScanner *m_scanner;
};
