#include "frontline/SafeSave.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QFile>

#include "frontline/FrontLineFormat.h"

namespace SafeSave {

namespace {

using FrontLineFormat::kAreaBytes;

// The temporary names: this prefix and eleven letters or digits that stand for the file's name.
// Short, so that a name of 255 bytes can still be saved; one per file, so that a later save of
// the file finds a leftover at once and removes nothing else.
constexpr char kTempPrefix[] = ".korvane-save-";
constexpr int kTempDigits = 11;
// How long a save waits for another save of the same file (or of its folder's temporary name).
constexpr int kLockWaitMs = 10000;
// Linux resolves at most this many symbolic links in one path; we follow as many.
constexpr int kMaxSymlinks = 40;

class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset() {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }

  private:
    int m_fd = -1;
};

// A write beyond RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default, possibly in
// the middle of an in-place write. Blocked, the write fails with EFBIG instead and we can put
// the old bytes back; a signal left pending is taken before the mask is restored.
class FileSizeSignalBlock {
  public:
    FileSizeSignalBlock() {
        rlimit limit{};
        // Without a limit there is no signal to fear, and three system calls are saved.
        m_active = ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur != RLIM_INFINITY;
        if (!m_active) {
            return;
        }
        sigemptyset(&m_signal);
        sigaddset(&m_signal, SIGXFSZ);
        pthread_sigmask(SIG_BLOCK, &m_signal, &m_previous);
    }
    ~FileSizeSignalBlock() {
        if (!m_active) {
            return;
        }
        if (!sigismember(&m_previous, SIGXFSZ)) {
            sigset_t pending;
            if (sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ)) {
                const timespec now{};
                sigtimedwait(&m_signal, nullptr, &now);
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    FileSizeSignalBlock(const FileSizeSignalBlock&) = delete;
    FileSizeSignalBlock& operator=(const FileSizeSignalBlock&) = delete;

  private:
    bool m_active = false;
    sigset_t m_signal;
    sigset_t m_previous;
};

Failed<Failure> failure(Step step, int error, bool untouched = true, int restoreError = 0) {
    return failed(Failure{step, error, 0, untouched, restoreError});
}

Failed<Failure> notRegular(mode_t type) {
    return failed(Failure{Step::NotRegular, 0, type, true, 0});
}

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
    return infoOf(fd, "", AT_EMPTY_PATH, out);
}

bool sameFile(const FileInfo& a, const FileInfo& b) {
    return a.dev == b.dev && a.ino == b.ino;
}

bool sameTime(const statx_timestamp& a, const statx_timestamp& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The same file, of the same size and written or changed at the same moment: nobody has touched
// it since `before` was taken.
bool unchanged(const FileInfo& before, const FileInfo& now) {
    return sameFile(before, now) && before.size == now.size &&
           sameTime(before.modified, now.modified) && sameTime(before.changed, now.changed);
}

// Waits for an exclusive lock of ours on an open file or folder, a bounded time: another save
// of the same file ends within milliseconds, and the editor must not hang on a lock that some
// other program keeps. 0, or the errno (EWOULDBLOCK when the time ran out).
int lockExclusively(int fd) {
    for (int waited = 0;; waited += 5) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return 0;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK || waited >= kLockWaitMs) {
            return errno;
        }
        const timespec pause{0, 5'000'000};
        ::nanosleep(&pause, nullptr);
    }
}

// Opens the regular file `expected` by its name in a folder, never through a link, and checks
// that the name still stands for it; -1 with errno set, EAGAIN when the name has come to stand
// for another file meanwhile.
int openSame(int folderFd, const QByteArray& name, int flags, const FileInfo& expected) {
    const int fd = ::openat(folderFd, name.constData(),
                            flags | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return -1;
    }
    FileInfo got{};
    if (infoOf(fd, &got) != 0 || !sameFile(got, expected) || !S_ISREG(got.mode)) {
        ::close(fd);
        errno = EAGAIN;
        return -1;
    }
    return fd;
}

// The helpers around system calls return 0 or an errno, as the calls themselves do.

// Writes all of `size` bytes at `offset`; 0, or the errno of the call that failed. `done`
// gets the number of bytes that did reach the file; `reached`, if given, hears that number
// after every write that added to it.
int writeAt(int fd, const char* data, size_t size, off_t offset, size_t* done = nullptr,
            const std::function<void(size_t)>& reached = {}) {
    size_t written = 0;
    int error = 0;
    while (written < size) {
        const ssize_t n = ::pwrite(fd, data + written, size - written, offset + off_t(written));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            break;
        }
        if (n == 0) {
            error = EIO;
            break;
        }
        written += size_t(n);
        if (reached) {
            reached(written);
        }
    }
    if (done) {
        *done = written;
    }
    return error;
}

int readAt(int fd, char* data, size_t size, off_t offset, size_t* got) {
    *got = 0;
    while (*got < size) {
        const ssize_t n = ::pread(fd, data + *got, size - *got, offset + off_t(*got));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (n == 0) {
            break;
        }
        *got += size_t(n);
    }
    return 0;
}

// Writes the record area in one call where the system takes it whole; progress gets the values
// of the records that each write actually put into the file, so after a short write (a full
// disk, a file-size limit) the bar shows how far the bytes got.
int writeArea(int fd, QByteArrayView area, const Progress& progress, size_t* written) {
    size_t reported = 0;  // records
    const auto reached = [&](size_t bytes) {
        for (; reported < bytes / FrontLineFormat::kRecordBytes; ++reported) {
            progress(int(FrontLineFormat::kRecordBytes * (reported + 1) + 1));
        }
    };
    return writeAt(fd, area.data(), size_t(area.size()), 0, written,
                   progress ? std::function<void(size_t)>(reached) : nullptr);
}

int syncFile(int fd, bool dataOnly) {
    while ((dataOnly ? ::fdatasync(fd) : ::fsync(fd)) != 0) {
        if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

// Copies bytes [offset, offset + length) of `in` to the same place in `out`, in the kernel
// where it can, else through a fixed buffer.
int copyRange(int in, int out, off_t offset, off_t length) {
    bool inKernel = true;
    while (length > 0) {
        if (inKernel) {
            loff_t from = offset;
            loff_t to = offset;
            const ssize_t n =
                ::copy_file_range(in, &from, out, &to, size_t(std::min<off_t>(length, 1 << 30)), 0);
            if (n > 0) {
                offset += n;
                length -= n;
                continue;
            }
            if (n == 0) {
                return 0;  // the file got shorter meanwhile; its new end is kept
            }
            if (errno == EINTR) {
                continue;
            }
            if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                errno == EBADF) {
                inKernel = false;
                continue;
            }
            return errno;
        }
        char buffer[65536];
        size_t got = 0;
        if (const int error =
                readAt(in, buffer, size_t(std::min<off_t>(length, sizeof buffer)), offset, &got)) {
            return error;
        }
        if (got == 0) {
            return 0;
        }
        if (const int error = writeAt(out, buffer, got, offset)) {
            return error;
        }
        offset += off_t(got);
        length -= off_t(got);
    }
    return 0;
}

// Copies the old file's bytes from `from` to its end, data regions only, then gives the copy
// the old length, so that holes stay holes and a sparse file of any size costs no memory.
int copyTail(int in, int out, off_t from, off_t size) {
    off_t position = from;
    while (position < size) {
        off_t data = ::lseek(in, position, SEEK_DATA);
        off_t hole = size;
        if (data < 0) {
            if (errno == ENXIO) {
                break;  // nothing but a hole up to the end
            }
            if (errno != EINVAL && errno != EOPNOTSUPP) {
                return errno;
            }
            data = position;  // no hole information: copy everything
        } else {
            hole = ::lseek(in, data, SEEK_HOLE);
            if (hole < 0) {
                return errno;
            }
        }
        if (data >= size) {
            break;
        }
        hole = std::min(hole, size);
        if (const int error = copyRange(in, out, data, hole - data)) {
            return error;
        }
        position = hole;
    }
    return ::ftruncate(out, size) == 0 ? 0 : errno;
}

// The extended attributes of a file, name and value, in the order the file system lists them.
struct Attribute {
    std::string name;
    QByteArray value;
    bool operator==(const Attribute&) const = default;
};

Result<std::vector<Attribute>, int> attributes(int fd) {
    std::vector<Attribute> result;
    std::string names;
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

// Gives the copy the old file's owner, group, extended attributes, mode and flags, and says
// whether it now carries exactly them.
bool carryOver(int oldFd, const FileInfo& old, int copyFd) {
    FileInfo copy{};
    if (infoOf(copyFd, &copy) != 0) {
        return false;
    }
    // Owner first: a change of owner clears the set-id bits, which the mode below puts back.
    if ((copy.uid != old.uid || copy.gid != old.gid) && ::fchown(copyFd, old.uid, old.gid) != 0) {
        return false;
    }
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
    const unsigned oldFlags = fileFlags(oldFd);
    if (fileFlags(copyFd) != oldFlags) {
        int flags = 0;
        if (::ioctl(copyFd, FS_IOC_GETFLAGS, &flags) == 0) {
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

// A folder and a name in it, as raw bytes.
struct Place {
    QByteArray folder;
    QByteArray name;
};

Place split(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) {
        return {QByteArrayLiteral("."), path};
    }
    return {slash == 0 ? QByteArrayLiteral("/") : path.left(slash), path.mid(slash + 1)};
}

// The folder that holds a file's name, opened once, that name, and what it stands for.
struct Location {
    Fd folder;
    FileInfo folderInfo{};
    QByteArray name;
    bool exists = false;
    FileInfo info{};  // of what the name stands for, when it exists
};

int openFolder(Location& at, int fromFd, const QByteArray& folder) {
    at.folder = Fd(::openat(fromFd, folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!at.folder.valid()) {
        return errno;
    }
    return infoOf(at.folder.get(), &at.folderInfo);
}

// Whether users other than the folder's owner may add names to it.
bool othersMayWrite(const FileInfo& folder) {
    return (folder.mode & (S_IWGRP | S_IWOTH)) != 0;
}

// What a name leads to, its symbolic links followed: the folder that holds the final name, and
// that name, which may be missing. In a folder that others may write, a link is followed only
// when it belongs to the saver or to the folder's owner, so that nobody can make a save write
// into a file of the saver's choosing by planting a link at the name being saved (Linux's
// protected_symlinks rule for sticky folders, for every shared folder).
Result<Location, Failure> locate(const QByteArray& path) {
    Location at;
    Place place = split(path);
    if (const int error = openFolder(at, AT_FDCWD, place.folder)) {
        return failure(Step::Open, error);
    }
    for (int links = 0;; ++links) {
        at.name = place.name;
        if (at.name.isEmpty() || at.name == "." || at.name == "..") {
            return notRegular(S_IFDIR);
        }
        FileInfo& info = at.info;
        const int error = infoOf(at.folder.get(), at.name.constData(), AT_SYMLINK_NOFOLLOW, &info);
        if (error == ENOENT) {
            return at;
        }
        if (error) {
            return failure(Step::Open, error);
        }
        if (!S_ISLNK(info.mode)) {
            at.exists = true;
            return at;
        }
        if (links == kMaxSymlinks) {
            return failure(Step::Open, ELOOP);
        }
        const uid_t me = ::geteuid();
        if (othersMayWrite(at.folderInfo) && info.uid != me && info.uid != at.folderInfo.uid) {
            return failure(Step::UnsafeLink, 0);
        }
        QByteArray link(PATH_MAX, '\0');
        const ssize_t size =
            ::readlinkat(at.folder.get(), at.name.constData(), link.data(), size_t(link.size()));
        if (size < 0) {
            return failure(Step::Open, errno);
        }
        link.resize(size);
        place = split(link);
        Location next;
        const int from = link.startsWith('/') ? AT_FDCWD : at.folder.get();
        if (const int folderError = openFolder(next, from, place.folder)) {
            return failure(Step::Open, folderError);
        }
        at.folder = std::move(next.folder);
        at.folderInfo = next.folderInfo;
    }
}

// The eleven characters of a temporary name: a 64-bit FNV-1a hash of the file's name in base 62.
QByteArray nameDigits(QByteArrayView name) {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    quint64 hash = 14695981039346656037ull;
    for (const char c : name) {
        hash = (hash ^ quint8(c)) * 1099511628211ull;
    }
    QByteArray digits(kTempDigits, '\0');
    for (char& digit : digits) {
        digit = kLetters[hash % 62];
        hash /= 62;
    }
    return digits;
}

// A copy being made beside the file: unnamed (O_TMPFILE) where the file system allows, so that
// a killed save leaves nothing; it takes the file's one temporary name only for the moment
// before it is renamed, or from the start where the file system has no unnamed files. While it
// has that name the save holds a lock on the folder, so that whatever another save finds at
// that name is a leftover of a killed save, which it removes.
class TempCopy {
  public:
    TempCopy(int folderFd, const QByteArray& target, mode_t mode)
        : m_folder(folderFd), m_name(temporaryNameFor(target)) {
        m_fd = Fd(::openat(folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
        if (m_fd.valid()) {
            return;
        }
        m_error = errno;
        if (m_error != EOPNOTSUPP && m_error != EISDIR && m_error != EINVAL) {
            return;  // the folder refuses any new file: a named one would fail alike
        }
        if ((m_error = takeName())) {
            return;
        }
        m_fd = Fd(::openat(folderFd, m_name.constData(),
                           O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, mode));
        m_error = m_fd.valid() ? 0 : errno;
        m_named = m_fd.valid();
    }
    ~TempCopy() {
        m_fd.reset();
        if (m_named) {
            ::unlinkat(m_folder, m_name.constData(), 0);
        }
        releaseName();
    }
    TempCopy(const TempCopy&) = delete;
    TempCopy& operator=(const TempCopy&) = delete;

    int fd() const { return m_fd.get(); }
    int error() const { return m_error; }  // why there is no copy

    // Gives the unnamed copy the file's temporary name; 0 or errno.
    int name() {
        if (m_named) {
            return 0;
        }
        if (const int error = takeName()) {
            return error;
        }
        if (const int error = linkUnnamed(m_name)) {
            return error;
        }
        m_named = true;
        return 0;
    }

    // Puts the copy in the place of `target`, which must not exist; 0 or errno.
    int publishNew(const QByteArray& target) {
        if (!m_named) {
            return linkUnnamed(target);
        }
        if (::renameat2(m_folder, m_name.constData(), m_folder, target.constData(),
                        RENAME_NOREPLACE) != 0) {
            if (errno != EINVAL) {
                return errno;
            }
            // A file system without RENAME_NOREPLACE: a hard link refuses an existing name too.
            if (::linkat(m_folder, m_name.constData(), m_folder, target.constData(), 0) != 0) {
                return errno;
            }
            ::unlinkat(m_folder, m_name.constData(), 0);
        }
        m_named = false;
        return 0;
    }

    // Puts the named copy in the place of `target` and the old file under the temporary name,
    // in one step, so that the old file can still be put back; 0, or errno (EINVAL where the
    // file system cannot exchange two names).
    int exchange(const QByteArray& target) {
        if (::renameat2(m_folder, m_name.constData(), m_folder, target.constData(),
                        RENAME_EXCHANGE) != 0) {
            return errno;
        }
        return 0;
    }

    // Renames the named copy over `target`; 0 or errno.
    int publishOver(const QByteArray& target) {
        if (::renameat(m_folder, m_name.constData(), m_folder, target.constData()) != 0) {
            return errno;
        }
        m_named = false;
        return 0;
    }

    // Removes what the temporary name holds now (after an exchange, the old file).
    void remove() {
        if (m_named && ::unlinkat(m_folder, m_name.constData(), 0) == 0) {
            m_named = false;
        }
    }

  private:
    // Locks the folder for the temporary name and removes a leftover there: a regular file of
    // one link that the saver owns. Anything else at that name stays, and the name is refused.
    int takeName() {
        if (const int error = lockExclusively(m_folder)) {
            return error;
        }
        m_folderLocked = true;
        FileInfo info{};
        if (infoOf(m_folder, m_name.constData(), AT_SYMLINK_NOFOLLOW, &info) == 0) {
            if (!S_ISREG(info.mode) || info.links != 1 || info.uid != ::geteuid()) {
                return EEXIST;
            }
            if (::unlinkat(m_folder, m_name.constData(), 0) != 0) {
                return errno;
            }
        }
        return 0;
    }
    void releaseName() {
        if (m_folderLocked) {
            ::flock(m_folder, LOCK_UN);
            m_folderLocked = false;
        }
    }

    int linkUnnamed(const QByteArray& name) {
        if (::linkat(m_fd.get(), "", m_folder, name.constData(), AT_EMPTY_PATH) == 0) {
            return 0;
        }
        // Without CAP_DAC_READ_SEARCH an empty path is refused; /proc names the file as well.
        const std::string self = "/proc/self/fd/" + std::to_string(m_fd.get());
        if (::linkat(AT_FDCWD, self.c_str(), m_folder, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
            return 0;
        }
        return errno;
    }

    int m_folder;
    QByteArray m_name;  // the file's one temporary name
    Fd m_fd;
    int m_error = 0;
    bool m_named = false;  // the copy has the temporary name
    bool m_folderLocked = false;
};

// Errors after which a copy cannot be made but the file itself can still be written.
bool noRoomForACopy(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EACCES ||
           error == EPERM || error == ENAMETOOLONG || error == EMLINK || error == EROFS ||
           error == EEXIST;
}

// Whether a copy can carry what the file's name stands for, as far as can be told before making
// one: a single link (other names would keep the old contents), and an owner that we can give
// the copy (only root can give it another).
bool copyCanCarry(const FileInfo& file) {
    const uid_t me = ::geteuid();
    return file.links == 1 && (me == 0 || file.uid == me);
}

// Whether the folder lets us rename the copy over the file: a sticky folder lets only owners,
// and an append-only or immutable one nobody (the copy could not even be removed again).
bool folderLetsUsRename(const FileInfo& file, const Location& at) {
    const uid_t me = ::geteuid();
    if ((at.folderInfo.mode & S_ISVTX) && me != 0 && me != at.folderInfo.uid && me != file.uid) {
        return false;
    }
    int flags = 0;
    return ::ioctl(at.folder.get(), FS_IOC_GETFLAGS, &flags) != 0 ||
           !(unsigned(flags) & (FS_APPEND_FL | FS_IMMUTABLE_FL));
}

// A read lease on the file while its copy is made: granted only while no other program has the
// file open for writing, and broken (the kernel then holds back that program's open until we
// let go) as soon as one opens it. A program that appends to the file therefore never writes
// into a file that the copy is about to replace. A broken lease is signalled with SIGURG, whose
// default is to be ignored, instead of SIGIO, which would end the process.
class WriterWatch {
  public:
    explicit WriterWatch(int readOnlyFd) : m_fd(readOnlyFd) {
        if (::fcntl(m_fd, F_SETSIG, SIGURG) != 0) {
            return;
        }
        if (::fcntl(m_fd, F_SETLEASE, F_RDLCK) == 0) {
            m_held = true;
        } else {
            m_otherWriter = errno == EAGAIN;
        }
    }
    ~WriterWatch() { release(); }
    WriterWatch(const WriterWatch&) = delete;
    WriterWatch& operator=(const WriterWatch&) = delete;

    // Another program had the file open for writing, or opened it since.
    bool otherWriter() const {
        return m_otherWriter || (m_held && ::fcntl(m_fd, F_GETLEASE) != F_RDLCK);
    }
    void release() {
        if (m_held) {
            ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
            m_held = false;
        }
    }

  private:
    int m_fd;
    bool m_held = false;  // where leases are not to be had, the change check below still holds
    bool m_otherWriter = false;
};

// An existing regular file, locked against other saves of ours, with what we know of it.
struct Target {
    Location at;
    Fd readOnly;   // where the file may be replaced: holds the lock, the source of a copy
    Fd readWrite;  // where it is written in place; holds the lock when there is no readOnly
    FileInfo info{};
};

// Replaces the file with a copy made beside it. Nothing when that turns out not to be possible
// without a trace, before anything of the file was touched: then the file is written in place.
std::optional<Outcome> replace(Target& target, QByteArrayView area, const Progress& progress) {
    const int folder = target.at.folder.get();
    const int source = target.readOnly.get();
    WriterWatch writers(source);
    if (writers.otherWriter()) {
        return std::nullopt;
    }
    TempCopy copy(folder, target.at.name, 0600);
    if (copy.fd() < 0) {
        return std::nullopt;
    }
    size_t written = 0;
    int error = writeArea(copy.fd(), area, progress, &written);
    if (!error && target.info.size > kAreaBytes) {
        error = copyTail(source, copy.fd(), kAreaBytes, target.info.size);
    }
    if (noRoomForACopy(error)) {
        return std::nullopt;  // the file itself needs no more room
    }
    if (error) {
        return failure(Step::Write, error);
    }
    if (!carryOver(source, target.info, copy.fd())) {
        return std::nullopt;
    }
    error = syncFile(copy.fd(), false);
    if (error == ENOSPC || error == EDQUOT) {
        return std::nullopt;
    }
    if (error) {
        return failure(Step::Sync, error);
    }
    error = copy.name();
    if (error) {
        if (noRoomForACopy(error)) {
            return std::nullopt;
        }
        return failure(Step::Publish, error);
    }
    // The name must still be the file we copied, or we would replace someone else's; and the
    // file must be as we copied it, or what was written to it meanwhile would be lost.
    FileInfo byName{};
    FileInfo now{};
    if (infoOf(folder, target.at.name.constData(), AT_SYMLINK_NOFOLLOW, &byName) != 0 ||
        !sameFile(byName, target.info)) {
        return failure(Step::Changed, 0);
    }
    if (infoOf(source, &now) != 0 || !unchanged(target.info, now) || writers.otherWriter()) {
        return std::nullopt;
    }
    error = copy.exchange(target.at.name);
    if (!error) {
        // A program that began to open the old file for writing just before the exchange is
        // held back by the lease and would write into it: the old file goes back to its name.
        // (The exchange itself gave the old file a new change time.)
        if (infoOf(source, &now) != 0 || now.size != target.info.size ||
            !sameTime(now.modified, target.info.modified) || writers.otherWriter()) {
            if (copy.exchange(target.at.name) == 0) {
                return std::nullopt;
            }
            return failure(Step::Publish, errno, false);
        }
        writers.release();
        copy.remove();
    } else if (error == EINVAL) {
        error = copy.publishOver(target.at.name);
        writers.release();
    }
    if (error) {
        if (error == EPERM || error == EACCES || error == EBUSY) {
            return std::nullopt;
        }
        return failure(Step::Publish, error);
    }
    if (const int syncError = syncFile(folder, false)) {
        return failure(Step::SyncFolder, syncError, false);
    }
    return Method::Replaced;
}

// The file capability of a file (security.capability), empty when it has none.
QByteArray capabilityOf(int fd) {
    QByteArray value(256, '\0');
    const ssize_t size = ::fgetxattr(fd, "security.capability", value.data(), size_t(value.size()));
    value.resize(std::max<ssize_t>(size, 0));
    return value;
}

bool inGroup(gid_t group) {
    if (group == ::getegid()) {
        return true;
    }
    gid_t groups[NGROUPS_MAX];
    const int count = ::getgroups(NGROUPS_MAX, groups);
    return std::find(groups, groups + std::max(count, 0), group) != groups + std::max(count, 0);
}

// A write into a file clears its set-user-ID bit, its set-group-ID bit (when the group may
// execute) and its file capability. The owner may put the bits back (the group bit only for a
// group of its own), and only root the capability.
bool mayPutBack(const FileInfo& file, bool hasCapability) {
    const uid_t me = ::geteuid();
    if (me == 0) {
        return true;
    }
    if (hasCapability) {
        return false;
    }
    if ((file.mode & (S_ISUID | S_ISGID)) && file.uid != me) {
        return false;
    }
    return !(file.mode & S_ISGID) || inGroup(file.gid);
}

// Gives the file its mode and capability again after a write; 0 or errno.
int putBack(int fd, const FileInfo& old, const QByteArray& capability) {
    FileInfo now{};
    if (const int error = infoOf(fd, &now)) {
        return error;
    }
    if ((now.mode & 07777) != (old.mode & 07777) && ::fchmod(fd, old.mode & 07777) != 0) {
        return errno;
    }
    if (!capability.isEmpty() && capabilityOf(fd) != capability &&
        ::fsetxattr(fd, "security.capability", capability.constData(), size_t(capability.size()),
                    0) != 0) {
        return errno;
    }
    if (infoOf(fd, &now) != 0 || (now.mode & 07777) != (old.mode & 07777) ||
        capabilityOf(fd) != capability) {
        return EPERM;
    }
    return syncFile(fd, false);
}

// Writes the record area over the file's first bytes. If that cannot be finished, the old
// bytes go back, and the file is called untouched only when they are back on disk.
Outcome writeInPlace(Target& target, QByteArrayView area, const Progress& progress) {
    const int fd = target.readWrite.get();
    const FileInfo& old = target.info;
    const QByteArray capability = capabilityOf(fd);
    const bool privileged = (old.mode & (S_ISUID | S_ISGID)) || !capability.isEmpty();
    if (privileged && !mayPutBack(old, !capability.isEmpty())) {
        return failure(Step::Privileges, EPERM);
    }
    // On the stack, not zeroed first: it is read over at once.
    char oldBytes[kAreaBytes];
    size_t got = 0;
    if (const int error =
            readAt(fd, oldBytes, size_t(std::min<off_t>(old.size, kAreaBytes)), 0, &got)) {
        return failure(Step::Read, error);
    }
    const QByteArrayView before(oldBytes, qsizetype(got));

    size_t written = 0;
    Step step = Step::Write;
    int error = writeArea(fd, area, progress, &written);
    if (!error) {
        step = Step::Sync;
        error = syncFile(fd, true);
    }
    if (!error) {
        if (privileged) {
            if (const int lost = putBack(fd, old, capability)) {
                return failure(Step::KeepPrivileges, lost, false);
            }
        }
        return Method::InPlace;
    }
    if (written == 0 && step == Step::Write) {
        return failure(step, error);
    }
    // Only what was written goes back: with a file-size limit, the bytes beyond it were never
    // reached, and writing them again would fail the same way.
    int restoreError = writeAt(fd, before.data(), std::min(size_t(before.size()), written), 0);
    if (!restoreError && old.size < kAreaBytes && ::ftruncate(fd, old.size) != 0) {
        restoreError = errno;
    }
    if (!restoreError) {
        restoreError = syncFile(fd, true);
    }
    if (!restoreError && privileged) {
        restoreError = putBack(fd, old, capability);
    }
    return failure(step, error, restoreError == 0, restoreError);
}

Outcome create(Location& at, QByteArrayView area, const Progress& progress) {
    const int folder = at.folder.get();
    TempCopy copy(folder, at.name, 0666);  // as any new file: the umask and a default ACL apply
    if (copy.fd() < 0) {
        return failure(Step::Open, copy.error());
    }
    size_t written = 0;
    if (const int error = writeArea(copy.fd(), area, progress, &written)) {
        return failure(Step::Write, error);
    }
    if (const int error = syncFile(copy.fd(), false)) {
        return failure(Step::Sync, error);
    }
    if (const int error = copy.publishNew(at.name)) {
        return error == EEXIST ? failure(Step::Changed, 0) : failure(Step::Publish, error);
    }
    if (const int error = syncFile(folder, false)) {
        return failure(Step::SyncFolder, error, false);
    }
    return Method::Created;
}

// Opens and locks the existing file at `at`, for reading only where a copy may replace it (a
// writable descriptor of ours would count as a program writing to the file), else for reading
// and writing. Nothing when its name has meanwhile come to stand for another file (another save
// replaced it while we waited for the lock): then look again.
std::optional<Result<Target, Failure>> openTarget(Location&& at, bool forCopy) {
    // Found out by its name alone: a device or a FIFO is refused before it is opened.
    if (!S_ISREG(at.info.mode)) {
        return notRegular(at.info.mode);
    }
    Target target;
    target.at = std::move(at);
    const int folder = target.at.folder.get();
    const QByteArray& name = target.at.name;
    Fd& locked = forCopy ? target.readOnly : target.readWrite;
    locked = Fd(
        ::openat(folder, name.constData(),
                 (forCopy ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK));
    if (!locked.valid()) {
        if (errno == ENOENT || errno == ELOOP) {
            return std::nullopt;  // gone, or a link now
        }
        return failure(Step::Open, errno);
    }
    if (const int error = lockExclusively(locked.get())) {
        return failure(error == EWOULDBLOCK ? Step::Busy : Step::Open, error);
    }
    // Taken under the lock: the last save may have changed the file, or replaced it.
    FileInfo byName{};
    if (infoOf(locked.get(), &target.info) != 0 ||
        infoOf(folder, name.constData(), AT_SYMLINK_NOFOLLOW, &byName) != 0 ||
        !sameFile(byName, target.info)) {
        return std::nullopt;
    }
    if (!S_ISREG(target.info.mode)) {
        return notRegular(target.info.mode);
    }
    return target;
}

}  // namespace

QByteArray temporaryNameFor(QByteArrayView name) {
    return QByteArray(kTempPrefix) + nameDigits(name);
}

Outcome write(QByteArrayView area, const QString& path, const Progress& progress) {
    const FileSizeSignalBlock noSignal;
    const QByteArray native = QFile::encodeName(path);
    // Another program may create, remove or replace the file between our looks at it; each
    // such race sends us round again, a few times at most.
    for (int attempt = 0; attempt < 8; ++attempt) {
        Result<Location, Failure> located = locate(native);
        if (!located) {
            return failed(located.error());
        }
        if (!located->exists) {
            Outcome created = create(*located, area, progress);
            if (!created && created.error().failedAt == Step::Changed) {
                continue;  // made meanwhile: save over it
            }
            return created;
        }
        // A file that no copy could stand in for is written in place without looking further.
        const bool forCopy = copyCanCarry(located->info);
        std::optional<Result<Target, Failure>> opened = openTarget(*std::move(located), forCopy);
        if (!opened) {
            continue;
        }
        if (!*opened) {
            return failed(opened->error());
        }
        Target& target = **opened;
        const auto openForWriting = [&target] {
            if (!target.readWrite.valid()) {
                target.readWrite =
                    Fd(openSame(target.at.folder.get(), target.at.name, O_RDWR, target.info));
            }
            return target.readWrite.valid() ? 0 : errno;
        };
        if (forCopy) {
            // Whether it may be written at all, before the copy is made; then closed again.
            if (const int error = openForWriting()) {
                if (error == EAGAIN) {
                    continue;  // the name stands for another file now
                }
                return failure(Step::Open, error);
            }
            target.readWrite.reset();
            if (copyCanCarry(target.info) && folderLetsUsRename(target.info, target.at)) {
                if (std::optional<Outcome> replaced = replace(target, area, progress)) {
                    return *std::move(replaced);
                }
            }
        }
        if (const int error = openForWriting()) {
            if (error == EAGAIN) {
                continue;
            }
            return failure(Step::Open, error);
        }
        return writeInPlace(target, area, progress);
    }
    return failure(Step::Changed, 0);
}

}  // namespace SafeSave
