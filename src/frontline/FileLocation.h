#pragma once

#include <QByteArray>

#include "frontline/FileMetadata.h"
#include "frontline/Result.h"
#include "frontline/SaveFailure.h"
#include "frontline/UniqueFd.h"

// Where a path leads, looked up once: the folder that holds the final name, opened, so that every
// later step can be made relative to it and a folder swapped meanwhile cannot move it elsewhere;
// that name; and what it stands for, which may be nothing yet.
struct FileLocation {
    UniqueFd folder;
    FileMetadata::FileInfo folderInfo{};
    QByteArray name;
    bool exists = false;
    FileMetadata::FileInfo info{};  // of what the name stands for, when it exists

    // Follows the symbolic links at the end of the path, as many as Linux would (40). In a
    // folder that others may write, a link is followed only when it belongs to this process's
    // user or to the folder's owner, so that nobody can make a save write into a file of the
    // saver's by planting a link at the name being saved (Linux's protected_symlinks rule for
    // sticky folders, for every shared folder).
    static Result<FileLocation, SafeSave::Failure> of(const QByteArray& path);
};
