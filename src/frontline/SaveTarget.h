#pragma once

#include <QString>

// What a save to a path would write over, judged before anything is written: the file the work
// was loaded from or last saved to, nothing yet, or another file that exists, which a careful
// editor asks about first ("FRNTLINE.DAT already exists in ~/work. Replace it?").
namespace SaveTarget {

enum class Kind {
    WorkFile,   // the file last loaded or saved, under this name or another one (a link)
    Nothing,    // no file by that name yet, or a folder (the save itself refuses that)
    OtherFile,  // another file that exists: the user is asked before it is replaced
};

// Whether `target` is the work file: the same path, or another name of the same file (a hard
// link, a symbolic link, a folder reached another way).
bool isWorkFile(const QString& target, const QString& workFile, bool workFileOnDisk,
                const QString& workingDirectory);

// `workFile` is the file last loaded or saved (empty before any); `workFileOnDisk` is false for
// a new scenario's name that has never been written. Relative names are taken from
// `workingDirectory`.
Kind of(const QString& target, const QString& workFile, bool workFileOnDisk,
        const QString& workingDirectory);

}  // namespace SaveTarget
