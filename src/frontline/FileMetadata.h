#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <QByteArray>

// What a save needs to know of a file and carries from it to its copy: type, mode, links, owner,
// group, inode, size and times, its extended attributes (ACLs and file capabilities among them)
// and its chattr flags; read, carried over, compared, and put back after a write.
namespace FileMetadata {

// What the save needs to know of a file: its type and mode, links, owner, group, inode, size
// and times. Asked for with statx and only these fields, because a full stat of a file that was
// just synced costs as much as a third of an in-place save here (ext4 works out its blocks).
struct FileInfo {
    dev_t dev = 0;
    ino_t ino = 0;
    mode_t mode = 0;
    nlink_t links = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    off_t size = 0;
    statx_timestamp modified{};
    statx_timestamp changed{};
};

// 0 or errno, as statx.
int infoOf(int dirFd, const char* name, int flags, FileInfo* out);
int infoOf(int fd, FileInfo* out);

bool sameFile(const FileInfo& a, const FileInfo& b);
bool sameTime(const statx_timestamp& a, const statx_timestamp& b);

// The same file, of the same size and written or changed at the same moment: nobody has touched
// it since `before` was taken.
bool unchanged(const FileInfo& before, const FileInfo& now);

// Gives the copy the old file's owner, group, extended attributes, mode and flags, and says
// whether it now carries exactly them.
bool carryOver(int oldFd, const FileInfo& old, int copyFd);

// The file capability of a file (security.capability), empty when it has none.
QByteArray capabilityOf(int fd);

// A write into a file clears its set-user-ID bit, its set-group-ID bit (when the group may
// execute) and its file capability. Whether this process may put them back: the owner the bits
// (the group bit only for a group of its own), and only root the capability.
bool mayPutBack(const FileInfo& file, bool hasCapability);

// Gives the file its mode and capability again after a write, and syncs it; 0 or errno.
int putBack(int fd, const FileInfo& old, const QByteArray& capability);

}  // namespace FileMetadata
