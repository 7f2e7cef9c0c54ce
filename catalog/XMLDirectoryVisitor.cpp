/*
 * Relays each enumerator report to the scanner's matching catalog method. A null file list is
 * skipped, and visitDirectory returns the scanner's answer.
 */
#include "XMLDirectoryVisitor.h"

#include "AudioDirectoryXMLScanner.h"

void XMLDirectoryVisitor::visitFiles(std::shared_ptr<dirmonitor::pathList> files)
{
    if (files)
        m_scanner->processCatalogFiles(*files);
}

bool XMLDirectoryVisitor::visitDirectory(const std::string &path)
{
    return m_scanner->processCatalogDirectory(path);
}

void XMLDirectoryVisitor::visitEnd()
{
    m_scanner->processCatalogEnd();
}
