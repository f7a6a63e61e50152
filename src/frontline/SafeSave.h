#pragma once

#include <sys/types.h>

#include <functional>

#include <QByteArrayView>
#include <QString>

#include "frontline/Result.h"

// Puts new bytes into a file on disk so that the file stays the user's file: a failed save
// leaves it byte for byte as it was, and a good one changes nothing but those bytes.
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
//   and no other program holding it open for writing) is replaced the same way, a kept tail
//   copied in bounded chunks, holes kept; a file that changes meanwhile is not replaced;
// - every other existing file is written in place: the old bytes that the write covers are kept
//   in memory and written back if the new ones cannot be written and synced, and a set-user-ID
//   or set-group-ID bit or a file capability that the write clears is put back.
namespace SafeSave {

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

// Whether the bytes of the file after those written stay (a front-line file's tail), or the
// file ends where the bytes end (a picture).
enum class Tail { Keep, Drop };

// Hears, after every write that added to them, how many of the bytes have reached the file.
using Written = std::function<void(qint64)>;

using Outcome = Result<void, Failure>;

// Writes `bytes` at the start of the file named by `path`. With Tail::Keep the file's length and
// every byte after `bytes` stay, and a shorter file grows; with Tail::Drop the file holds
// `bytes` and nothing else.
Outcome write(QByteArrayView bytes, const QString& path, Tail tail, const Written& written = {});

}  // namespace SafeSave
