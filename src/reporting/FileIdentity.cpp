/*
 * Decides whether two paths lead to one file, going from the cheapest test to the file system:
 * equal text first, then the files' inodes, then their folders' inodes.
 */
#include "FileIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace reporting {

namespace {

// Follows symbolic links, so a link whose target is missing counts as absent.
bool statOf(const QString &path, struct stat &st)
{
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

// Inode numbers are unique only within one device, so both must match.
bool sameInode(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

bool sameFile(const QString &a, const QString &b)
{
    const QString absoluteA = QDir::cleanPath(QFileInfo(a).absoluteFilePath());
    const QString absoluteB = QDir::cleanPath(QFileInfo(b).absoluteFilePath());
    if (absoluteA == absoluteB)
        return true;
    struct stat stA, stB;
    const bool existsA = statOf(absoluteA, stA);
    const bool existsB = statOf(absoluteB, stB);
    if (existsA || existsB)
        return existsA && existsB && sameInode(stA, stB);
    // Neither is there yet: each would be created in its folder under its name.
    const QFileInfo infoA(absoluteA), infoB(absoluteB);
    // With /b a link to /a, /a/x.pdf and /b/x.pdf match; a missing folder gives false.
    return infoA.fileName() == infoB.fileName() && statOf(infoA.path(), stA) && statOf(infoB.path(), stB)
           && sameInode(stA, stB);
}

} // namespace reporting
