/*
 * Reads what a file carries besides its contents, compares it, and gives it to another file or
 * back to the same one. infoOf() fills a FileInfo that the other functions take as the state to
 * compare with or restore. carryOver() serves a fresh copy: it sets owner, attributes, mode and
 * flags in that order, since a later step can depend on an earlier one, then reads all of them
 * again. For a write into the file itself, mayPutBack() answers from the old state whether
 * putBack() can succeed, and capabilityOf() must be read before the write.
 */
#include "frontline/FileMetadata.h"

#include <limits.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "frontline/PosixIo.h"
#include "frontline/Result.h"

namespace FileMetadata {

namespace {

// The extended attributes of a file, name and value, in the order the file system lists them.
struct Attribute {
    std::string name;
    QByteArray value;
    bool operator==(const Attribute&) const = default;
};

Result<std::vector<Attribute>, int> attributes(int fd) {
    std::vector<Attribute> result;
    std::string names;
    // The size is asked for first and the list read second; when the list grows in between, the
    // read fails with ERANGE and both calls are made again.
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0) {
            if (errno == ENOTSUP) {
                return result;  // the file system keeps none
            }
            return failed(errno);
        }
        names.resize(size_t(size));
        const ssize_t got = ::flistxattr(fd, names.data(), names.size());
        if (got >= 0) {
            names.resize(size_t(got));
            break;
        }
        if (errno != ERANGE) {
            return failed(errno);
        }
    }
    // The names lie one after another, each closed by a zero byte: in "ab\0c\0" the first starts
    // at 0 and the next at 0 + 2 + 1 = 3.
    for (size_t at = 0; at < names.size();) {
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        if (name.empty()) {
            continue;
        }
        QByteArray value;
        for (;;) {
            const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
            if (size < 0) {
                // An attribute removed since the list was read ends up here as well, and the whole
                // read fails rather than return a partial set.
                return failed(errno);
            }
            value.resize(size);
            const ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), size_t(size));
            if (got >= 0) {
                value.resize(got);
                break;
            }
            if (errno != ERANGE) {
                return failed(errno);
            }
        }
        result.push_back({name, value});
    }
    // Sorted by name, so that two files with the same attributes compare equal whatever order the
    // file system lists them in.
    std::sort(result.begin(), result.end(),
              [](const Attribute& a, const Attribute& b) { return a.name < b.name; });
    return result;
}

// The inode flags that a user can change (chattr): a copy must carry the same ones.
unsigned fileFlags(int fd) {
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        return 0;  // no such flags on this file system
    }
    return unsigned(flags) & FS_FL_USER_MODIFIABLE;
}

bool inGroup(gid_t group) {
    if (group == ::getegid()) {
        return true;
    }
    gid_t groups[NGROUPS_MAX];
    const int count = ::getgroups(NGROUPS_MAX, groups);
    // getgroups() need not list the effective group, which is why it is tested apart above. A
    // failed call returns -1, which max() turns into an empty range.
    return std::find(groups, groups + std::max(count, 0), group) != groups + std::max(count, 0);
}

}  // namespace

int infoOf(int dirFd, const char* name, int flags, FileInfo* out) {
    struct statx x {};
    if (::statx(dirFd, name, flags,
                STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_UID | STATX_GID | STATX_INO |
                    STATX_SIZE | STATX_MTIME | STATX_CTIME,
                &x) != 0) {
        return errno;
    }
    out->dev = makedev(x.stx_dev_major, x.stx_dev_minor);
    out->ino = x.stx_ino;
    out->mode = x.stx_mode;
    out->links = x.stx_nlink;
    out->uid = x.stx_uid;
    out->gid = x.stx_gid;
    out->size = off_t(x.stx_size);
    out->modified = x.stx_mtime;
    out->changed = x.stx_ctime;
    return 0;
}

int infoOf(int fd, FileInfo* out) {
    // An empty name with AT_EMPTY_PATH asks about the descriptor itself, so a rename of the file
    // meanwhile makes no difference.
    return infoOf(fd, "", AT_EMPTY_PATH, out);
}

bool sameFile(const FileInfo& a, const FileInfo& b) {
    // An inode number is unique only within its device, so both are compared.
    return a.dev == b.dev && a.ino == b.ino;
}

bool sameTime(const statx_timestamp& a, const statx_timestamp& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool unchanged(const FileInfo& before, const FileInfo& now) {
    // The change time also moves when only mode, owner or links change, and a program that sets
    // the modification time back still moves it.
    return sameFile(before, now) && before.size == now.size &&
           sameTime(before.modified, now.modified) && sameTime(before.changed, now.changed);
}

bool carryOver(int oldFd, const FileInfo& old, int copyFd) {
    FileInfo copy{};
    if (infoOf(copyFd, &copy) != 0) {
        return false;
    }
    // Owner first: a change of owner clears the set-id bits, which the mode below puts back.
    if ((copy.uid != old.uid || copy.gid != old.gid) && ::fchown(copyFd, old.uid, old.gid) != 0) {
        return false;
    }
    // Both sets are read before anything is removed, so a failed read leaves the copy's attributes
    // as they were.
    const Result<std::vector<Attribute>, int> wanted = attributes(oldFd);
    const Result<std::vector<Attribute>, int> present = attributes(copyFd);
    if (!wanted || !present) {
        return false;
    }
    // What the copy got by itself (a default ACL of the folder, a security label) goes first.
    for (const Attribute& a : *present) {
        const bool keep = std::any_of(wanted->begin(), wanted->end(),
                                      [&](const Attribute& w) { return w.name == a.name; });
        if (!keep && ::fremovexattr(copyFd, a.name.c_str()) != 0) {
            return false;
        }
    }
    for (const Attribute& a : *wanted) {
        if (::fsetxattr(copyFd, a.name.c_str(), a.value.constData(), size_t(a.value.size()), 0) !=
            0) {
            return false;
        }
    }
    // After the ACL, which sets the permission bits of its own: the exact mode, set-id bits
    // included.
    if (::fchmod(copyFd, old.mode & 07777) != 0) {
        return false;
    }
    // The flags come last because an immutable or append-only copy would refuse the changes above.
    const unsigned oldFlags = fileFlags(oldFd);
    if (fileFlags(copyFd) != oldFlags) {
        int flags = 0;
        if (::ioctl(copyFd, FS_IOC_GETFLAGS, &flags) == 0) {
            // Only the bits a user can change are replaced; the rest describe how the file system
            // keeps this copy and stay its own. The result of the call is not looked at here,
            // since the comparison at the end finds flags that did not take.
            flags = int((unsigned(flags) & ~unsigned(FS_FL_USER_MODIFIABLE)) | oldFlags);
            ::ioctl(copyFd, FS_IOC_SETFLAGS, &flags);
        }
    }

    // Check the result rather than trust each step: the system may quietly drop a set-id bit.
    if (infoOf(copyFd, &copy) != 0) {
        return false;
    }
    return copy.uid == old.uid && copy.gid == old.gid &&
           (copy.mode & 07777) == (old.mode & 07777) && attributes(copyFd) == *wanted &&
           fileFlags(copyFd) == oldFlags;
}

QByteArray capabilityOf(int fd) {
    QByteArray value(256, '\0');
    const ssize_t size = ::fgetxattr(fd, "security.capability", value.data(), size_t(value.size()));
    // A failed read returns -1 and becomes an empty value, the same as no capability.
    value.resize(std::max<ssize_t>(size, 0));
    return value;
}

bool mayPutBack(const FileInfo& file, bool hasCapability) {
    const uid_t me = ::geteuid();
    if (me == 0) {
        return true;
    }
    if (hasCapability) {
        return false;
    }
    // The owner matters only when there is a bit to restore: another user's file of mode 0644
    // passes, one of mode 04755 does not.
    if ((file.mode & (S_ISUID | S_ISGID)) && file.uid != me) {
        return false;
    }
    return !(file.mode & S_ISGID) || inGroup(file.gid);
}

int putBack(int fd, const FileInfo& old, const QByteArray& capability) {
    FileInfo now{};
    if (const int error = infoOf(fd, &now)) {
        return error;
    }
    // Mode and capability are set only where the write really changed them.
    if ((now.mode & 07777) != (old.mode & 07777) && ::fchmod(fd, old.mode & 07777) != 0) {
        return errno;
    }
    if (!capability.isEmpty() && capabilityOf(fd) != capability &&
        ::fsetxattr(fd, "security.capability", capability.constData(), size_t(capability.size()),
                    0) != 0) {
        return errno;
    }
    // fchmod() can report success and still drop the set-group-ID bit, so the result is read
    // again, and a difference is reported as EPERM.
    if (infoOf(fd, &now) != 0 || (now.mode & 07777) != (old.mode & 07777) ||
        capabilityOf(fd) != capability) {
        return EPERM;
    }
    // Synced last, so that the restored mode and capability are covered too.
    return PosixIo::syncFile(fd, false);
}

}  // namespace FileMetadata
