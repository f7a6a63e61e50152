#pragma once

#include <sys/types.h>

#include <functional>

#include <QByteArrayView>
#include <QString>

#include "frontline/Result.h"

// Puts a new record area into a file on disk so that the file stays the user's file: a failed
// save leaves it byte for byte as it was, and a good one changes nothing but the record area.
//
// The target decides how:
// - a missing file is written as an unnamed temporary file beside it, synced, linked into
//   place and the folder synced;
// - an existing file that a copy can stand in for without a trace (one link, an owner, group,
//   mode, extended attributes and flags that the copy can carry, a folder that lets us rename)
//   is replaced the same way, its bytes from 12000 on copied in bounded chunks, holes kept;
// - every other existing file is written in place: the old first 12000 bytes are kept in
//   memory and written back if the new ones cannot be written and synced.
namespace SafeSave {

enum class Method { Created, Replaced, InPlace };

enum class Step {
    None,
    Open,        // the file or its folder could not be opened
    NotRegular,  // the target is a directory, a device, a FIFO or a socket
    Read,        // the old bytes could not be read
    Write,
    Sync,
    Publish,     // the finished copy could not be put in place of the file
    Changed,     // another program replaced or created the file meanwhile
    SyncFolder,  // saved, but the folder entry may not survive a power failure
};

// Why a save failed. SyncFolder is the one failure after which the new file is in place.
struct Failure {
    Step failedAt = Step::None;
    int error = 0;          // errno of the step that failed
    mode_t fileType = 0;    // the st_mode of a target that is no regular file
    bool untouched = true;  // the file is byte for byte what it was
    int restoreError = 0;   // errno of putting the old bytes back, when that failed too
};

// How the file was saved, or why it was not.
using Outcome = Result<Method, Failure>;

// The 600 progress values of a record area: after each record that has reached the file, the
// 1-based byte position of the next one (21, 41, ..., 12001).
using Progress = std::function<void(int)>;

// Writes `area` (the whole 12000-byte record area) at the start of the file named by `path`.
// The file's length and every byte from 12000 on stay; a shorter file grows to 12000 bytes.
Outcome write(QByteArrayView area, const QString& path, const Progress& progress = {});

// Whether `name` is one of the temporary names that the save makes beside a file.
bool isTemporaryName(const char* name);

}  // namespace SafeSave
