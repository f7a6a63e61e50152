/*
 * Judges what a save to a path would replace from path text and file status alone, and writes
 * nothing. `of` asks `isWorkFile` first, so a link to the work file is recognised before anything
 * else found at that name counts as another file.
 */
#include "frontline/SaveTarget.h"

#include <sys/stat.h>

#include "frontline/FileName.h"
#include "frontline/TypedPath.h"

namespace SaveTarget {

namespace {

bool statOf(const QString& path, struct stat& out) {
    return ::stat(FileName::encode(path).constData(), &out) == 0;
}

}  // namespace

bool isWorkFile(const QString& target, const QString& workFile, bool workFileOnDisk,
                const QString& workingDirectory) {
    // A name never written is not the work file even when the paths are equal, so a file found
    // there comes out as OtherFile.
    if (workFile.isEmpty() || !workFileOnDisk) {
        return false;
    }
    const QString absoluteTarget = TypedPath::absolute(target, workingDirectory);
    const QString absoluteWork = TypedPath::absolute(workFile, workingDirectory);
    if (absoluteTarget == absoluteWork) {
        return true;
    }
    struct stat targetInfo {};
    struct stat workInfo {};
    // Inode numbers repeat between file systems, so the device must match too. If either stat
    // fails, the names count as different files.
    return statOf(absoluteTarget, targetInfo) && statOf(absoluteWork, workInfo) &&
           targetInfo.st_dev == workInfo.st_dev && targetInfo.st_ino == workInfo.st_ino;
}

Kind of(const QString& target, const QString& workFile, bool workFileOnDisk,
        const QString& workingDirectory) {
    if (isWorkFile(target, workFile, workFileOnDisk, workingDirectory)) {
        return Kind::WorkFile;
    }
    const QString absoluteTarget = TypedPath::absolute(target, workingDirectory);
    struct stat named {};
    // lstat: a symbolic link that leads nowhere is still something of the user's at that name.
    if (::lstat(FileName::encode(absoluteTarget).constData(), &named) != 0) {
        return Kind::Nothing;
    }
    struct stat followed {};
    // stat follows links, so a link to a folder counts as a folder, while a dangling link fails
    // here and becomes OtherFile.
    if (statOf(absoluteTarget, followed) && S_ISDIR(followed.st_mode)) {
        return Kind::Nothing;
    }
    return Kind::OtherFile;
}

}  // namespace SaveTarget
