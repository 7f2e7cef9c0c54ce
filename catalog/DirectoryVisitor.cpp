/*
 * Relays the enumerator's reports to the scanner: file batches, folder entries (returning the
 * scanner's answer) and the end of the walk.
 */
#include "DirectoryVisitor.h"

#include "AudioDirectoryFileScanner.h"

void DirectoryVisitor::visitFiles(std::shared_ptr<dirmonitor::pathList> files)
{
    // A null batch is ignored.
    if (files)
        m_scanner->processFiles(*files, true);
}

bool DirectoryVisitor::visitDirectory(const std::string &path)
{
    return m_scanner->enterDirectory(path);
}

void DirectoryVisitor::visitEnd()
{
    m_scanner->finishScan();
}
