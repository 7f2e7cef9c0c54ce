/*
 * Defines the abstract scanner's constructor and destructor; every other member is pure virtual.
 */
#include "AudioDirectoryScanner.h"

AudioDirectoryScanner::AudioDirectoryScanner(QObject *parent)
    : QObject(parent)
{
}

AudioDirectoryScanner::~AudioDirectoryScanner() = default;
