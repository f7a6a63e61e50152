#pragma once

#include <sys/types.h>

#include <functional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "frontline/Result.h"

// Puts a new record area into a file on disk so that the file stays the user's file: a failed
// save leaves it byte for byte as it was, and a good one changes nothing but the record area.
//
// The name is looked up once: its folder is opened, and every later step works relative to that
// folder, so that a folder swapped meanwhile cannot move the save elsewhere. A symbolic link is
// followed only where nobody else could have planted it. Saves of one file by this program (the
// editor and frntline alike) take turns: each holds a lock on the file while it runs.
//
// The target decides how:
// - a missing file is written as an unnamed temporary file beside it, synced, linked into
//   place and the folder synced;
// - an existing file that a copy can stand in for without a trace (one link, an owner, group,
//   mode, extended attributes and flags that the copy can carry, a folder that lets us rename,
//   and no other program holding it open for writing) is replaced the same way, its bytes from
//   12000 on copied in bounded chunks, holes kept; a file that changes meanwhile is not
//   replaced;
// - every other existing file is written in place: the old first 12000 bytes are kept in
//   memory and written back if the new ones cannot be written and synced, and a set-user-ID or
//   set-group-ID bit or a file capability that the write clears is put back.
namespace SafeSave {

enum class Method { Created, Replaced, InPlace };

enum class Step {
    None,
    Open,        // the file or its folder could not be opened
    NotRegular,  // the target is a directory, a device, a FIFO or a socket
    UnsafeLink,  // a symbolic link that another user may have planted
    Busy,        // another save of the file did not end in time
    Privileges,  // writing would clear set-id bits or a capability that we cannot put back
    Read,        // the old bytes could not be read
    Write,
    Sync,
    Publish,         // the finished copy could not be put in place of the file
    Changed,         // another program replaced or created the file meanwhile
    SyncFolder,      // saved, but the folder entry may not survive a power failure
    KeepPrivileges,  // saved, but a set-id bit or a capability could not be put back
};

// Why a save failed. SyncFolder and KeepPrivileges are the failures after which the new record
// area is in place.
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

// The one name that a copy of the file named `name` has beside it, briefly, before it takes the
// file's place. A save killed in that moment leaves it; the next save of that file removes it.
QByteArray temporaryNameFor(QByteArrayView name);

}  // namespace SafeSave
