#pragma once

#include <sys/types.h>

// Why a save failed, as the save reports it and a message tells it.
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
    Stale,           // the file no longer holds what the writer read of it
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

}  // namespace SafeSave
