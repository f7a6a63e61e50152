#include "frontline/SafeSave.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <stdio.h>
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
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QFile>

#include "frontline/FrontLineFormat.h"

namespace SafeSave {

namespace {

using FrontLineFormat::kAreaBytes;

// The temporary names: this prefix and six letters or digits. Short, so that a name of 255
// bytes can still be saved, and exact, so that a later save removes only its own leftovers.
constexpr char kTempPrefix[] = ".korvane-save-";
constexpr size_t kTempPrefixLength = sizeof kTempPrefix - 1;
constexpr int kTempRandom = 6;
constexpr time_t kStaleSeconds = 60;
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

Outcome success(Method method) {
    return method;
}

// What the save needs to know of a file: its type and mode, links, owner, group, inode and
// size. Asked for with statx and only these fields, because a full stat of a file that was
// just synced costs as much as a third of an in-place save here (ext4 works out its blocks and
// times).
int statOf(int dirFd, const char* name, int flags, struct stat* out) {
    struct statx x {};
    if (::statx(
            dirFd, name, flags,
            STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_UID | STATX_GID | STATX_INO | STATX_SIZE,
            &x) != 0) {
        return errno;
    }
    *out = {};
    out->st_dev = makedev(x.stx_dev_major, x.stx_dev_minor);
    out->st_ino = x.stx_ino;
    out->st_mode = x.stx_mode;
    out->st_nlink = x.stx_nlink;
    out->st_uid = x.stx_uid;
    out->st_gid = x.stx_gid;
    out->st_size = off_t(x.stx_size);
    return 0;
}

int statOf(int fd, struct stat* out) {
    return statOf(fd, "", AT_EMPTY_PATH, out);
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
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
bool carryOver(int oldFd, const struct stat& old, int copyFd) {
    struct stat copy {};
    if (statOf(copyFd, &copy) != 0) {
        return false;
    }
    // Owner first: a change of owner clears the set-id bits, which the mode below puts back.
    if ((copy.st_uid != old.st_uid || copy.st_gid != old.st_gid) &&
        ::fchown(copyFd, old.st_uid, old.st_gid) != 0) {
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
    if (::fchmod(copyFd, old.st_mode & 07777) != 0) {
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
    if (statOf(copyFd, &copy) != 0) {
        return false;
    }
    return copy.st_uid == old.st_uid && copy.st_gid == old.st_gid &&
           (copy.st_mode & 07777) == (old.st_mode & 07777) && attributes(copyFd) == *wanted &&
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

QByteArray randomTempName() {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, int(sizeof kLetters) - 2);
    QByteArray name(kTempPrefix);
    for (int i = 0; i < kTempRandom; ++i) {
        name.append(kLetters[pick(engine)]);
    }
    return name;
}

// Removes temporary files of earlier saves that were killed between naming their copy and
// renaming it: only our exact names, only regular files with one link, only after a minute,
// so that a save running at the same moment keeps its own.
void removeStaleTemps(int folderFd) {
    const int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) {
        return;
    }
    DIR* list = ::fdopendir(listFd);
    if (!list) {
        ::close(listFd);
        return;
    }
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(list)) {
        if (!isTemporaryName(entry->d_name)) {
            continue;
        }
        struct stat info {};
        if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_nlink == 1 && now - info.st_mtime >= kStaleSeconds) {
            ::unlinkat(folderFd, entry->d_name, 0);
        }
    }
    ::closedir(list);
}

// A copy being made beside the file: unnamed (O_TMPFILE) where the file system allows, so that
// a killed save leaves nothing; named otherwise, and removed again on every failure.
class TempCopy {
  public:
    TempCopy(int folderFd, mode_t mode) : m_folder(folderFd) {
        m_fd = Fd(::openat(folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
        if (m_fd.valid()) {
            return;
        }
        m_error = errno;
        if (m_error != EOPNOTSUPP && m_error != EISDIR && m_error != EINVAL) {
            return;  // the folder refuses any new file: a named one would fail alike
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = randomTempName();
            m_fd = Fd(::openat(folderFd, name.constData(),
                               O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, mode));
            if (m_fd.valid()) {
                m_name = name;
                m_error = 0;
                return;
            }
            m_error = errno;
            if (m_error != EEXIST) {
                return;
            }
        }
    }
    ~TempCopy() {
        m_fd.reset();
        if (!m_name.isEmpty()) {
            ::unlinkat(m_folder, m_name.constData(), 0);
        }
    }
    TempCopy(const TempCopy&) = delete;
    TempCopy& operator=(const TempCopy&) = delete;

    int fd() const { return m_fd.get(); }
    int error() const { return m_error; }  // why there is no copy

    // Gives the unnamed copy a name of ours beside the file; 0 or errno.
    int name() {
        if (!m_name.isEmpty()) {
            return 0;
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = randomTempName();
            const int error = linkUnnamed(name);
            if (error == 0) {
                m_name = name;
                return 0;
            }
            if (error != EEXIST) {
                return error;
            }
        }
        return EEXIST;
    }

    // Puts the copy in the place of `target`, which must not exist; 0 or errno.
    int publishNew(const QByteArray& target) {
        if (m_name.isEmpty()) {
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
        m_name.clear();
        return 0;
    }

    // Renames the named copy over `target`; 0 or errno.
    int publishOver(const QByteArray& target) {
        if (::renameat(m_folder, m_name.constData(), m_folder, target.constData()) != 0) {
            return errno;
        }
        m_name.clear();
        return 0;
    }

  private:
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
    Fd m_fd;
    int m_error = 0;
    QByteArray m_name;  // set while the copy has a name that is not the target's
};

// Errors after which a copy cannot be made but the file itself can still be written.
bool noRoomForACopy(int error) {
    return error == ENOSPC || error == EDQUOT || error == EACCES || error == EPERM ||
           error == ENAMETOOLONG || error == EMLINK || error == EROFS;
}

// Whether a copy can carry what the file's name stands for, as far as can be told before making
// one: a single link (other names would keep the old contents), and an owner that we can give
// the copy (only root can give it another).
bool copyCanCarry(const struct stat& file) {
    const uid_t me = ::geteuid();
    return file.st_nlink == 1 && (me == 0 || file.st_uid == me);
}

// Whether the folder lets us rename the copy over the file: a sticky folder lets only owners.
bool folderLetsUsRename(const struct stat& file, const struct stat& folder) {
    const uid_t me = ::geteuid();
    return !(folder.st_mode & S_ISVTX) || me == 0 || me == folder.st_uid || me == file.st_uid;
}

struct Target {
    Fd fd;  // open for reading and writing
    struct stat info {};
    Fd folder;  // the folder that holds the file's own name
    struct stat folderInfo {};
    QByteArray name;  // the file's name in that folder
    bool folderOpen = false;
};

// Replaces the file with a copy made beside it. Nothing when that turns out not to be possible
// without a trace, before anything of the file was touched: then the file is written in place.
std::optional<Outcome> replace(Target& target, QByteArrayView area, const Progress& progress) {
    const int folder = target.folder.get();
    removeStaleTemps(folder);
    TempCopy copy(folder, 0600);
    if (copy.fd() < 0) {
        return std::nullopt;
    }
    size_t written = 0;
    int error = writeArea(copy.fd(), area, progress, &written);
    if (!error && target.info.st_size > kAreaBytes) {
        error = copyTail(target.fd.get(), copy.fd(), kAreaBytes, target.info.st_size);
    }
    if (error == ENOSPC || error == EDQUOT) {
        return std::nullopt;  // the file itself needs no more room
    }
    if (error) {
        return failure(Step::Write, error);
    }
    if (!carryOver(target.fd.get(), target.info, copy.fd())) {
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
    // The name must still be the file we copied, or we would replace someone else's.
    struct stat now {};
    if (statOf(folder, target.name.constData(), AT_SYMLINK_NOFOLLOW, &now) != 0 ||
        !sameFile(now, target.info)) {
        return failure(Step::Changed, 0);
    }
    error = copy.publishOver(target.name);
    if (error) {
        if (error == EPERM || error == EACCES || error == EBUSY) {
            return std::nullopt;
        }
        return failure(Step::Publish, error);
    }
    if (const int syncError = syncFile(folder, false)) {
        return failure(Step::SyncFolder, syncError, false);
    }
    return success(Method::Replaced);
}

// Writes the record area over the file's first bytes. If that cannot be finished, the old
// bytes go back, and the file is called untouched only when they are back on disk.
Outcome writeInPlace(Target& target, QByteArrayView area, const Progress& progress) {
    const int fd = target.fd.get();
    const off_t oldSize = target.info.st_size;
    // On the stack, not zeroed first: it is read over at once.
    char oldBytes[kAreaBytes];
    size_t got = 0;
    if (const int error =
            readAt(fd, oldBytes, size_t(std::min<off_t>(oldSize, kAreaBytes)), 0, &got)) {
        return failure(Step::Read, error);
    }
    const QByteArrayView old(oldBytes, qsizetype(got));

    size_t written = 0;
    Step step = Step::Write;
    int error = writeArea(fd, area, progress, &written);
    if (!error) {
        step = Step::Sync;
        error = syncFile(fd, true);
    }
    if (!error) {
        return success(Method::InPlace);
    }
    if (written == 0 && step == Step::Write) {
        return failure(step, error);
    }
    // Only what was written goes back: with a file-size limit, the bytes beyond it were never
    // reached, and writing them again would fail the same way.
    int restoreError = writeAt(fd, old.data(), std::min(size_t(old.size()), written), 0);
    if (!restoreError && oldSize < kAreaBytes && ::ftruncate(fd, oldSize) != 0) {
        restoreError = errno;
    }
    if (!restoreError) {
        restoreError = syncFile(fd, true);
    }
    return failure(step, error, restoreError == 0, restoreError);
}

// The path of the file an open descriptor refers to, at the end of any chain of symbolic links:
// as the kernel names it in /proc, else as realpath finds it.
std::optional<QByteArray> resolvedPath(int fd, const QByteArray& given) {
    QByteArray link(PATH_MAX, '\0');
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t size = ::readlink(self.c_str(), link.data(), size_t(link.size()));
    if (size > 0 && link.startsWith('/') && !link.left(size).endsWith(" (deleted)")) {
        link.resize(size);
        return link;
    }
    if (char* resolved = ::realpath(given.constData(), nullptr)) {
        const QByteArray real(resolved);
        std::free(resolved);
        return real;
    }
    return std::nullopt;
}

// Opens the folder that holds the file's own name (the end of any chain of symbolic links).
int openFolder(Target& target, const QByteArray& resolved) {
    const Place place = split(resolved);
    target.name = place.name;
    target.folder = Fd(::open(place.folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!target.folder.valid()) {
        return errno;
    }
    if (const int error = statOf(target.folder.get(), &target.folderInfo)) {
        return error;
    }
    target.folderOpen = true;
    return 0;
}

// Where a missing file is to be made: the path itself, or the end of the chain of symbolic
// links that it names (a link to a file that does not exist yet is written through).
Result<QByteArray, int> newFileLocation(QByteArray path) {
    for (int links = 0; links <= kMaxSymlinks; ++links) {
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0) {
            if (errno == ENOENT) {
                return path;
            }
            return failed(errno);
        }
        if (!S_ISLNK(info.st_mode)) {
            return failed(EEXIST);  // it appeared meanwhile
        }
        QByteArray link(PATH_MAX, '\0');
        const ssize_t size = ::readlink(path.constData(), link.data(), size_t(link.size()));
        if (size < 0) {
            return failed(errno);
        }
        link.resize(size);
        path = link.startsWith('/') ? link : split(path).folder + '/' + link;
    }
    return failed(ELOOP);
}

Outcome create(const QByteArray& path, QByteArrayView area, const Progress& progress) {
    const Result<QByteArray, int> location = newFileLocation(path);
    if (!location) {
        const int error = location.error();
        return failure(error == EEXIST ? Step::Changed : Step::Open, error == EEXIST ? 0 : error);
    }
    int error = 0;
    Target target;
    if ((error = openFolder(target, *location))) {
        return failure(Step::Open, error);
    }
    if (target.name.isEmpty()) {
        return failure(Step::Open, EISDIR);
    }
    const int folder = target.folder.get();
    removeStaleTemps(folder);
    TempCopy copy(folder, 0666);  // as any new file: the umask and a default ACL apply
    if (copy.fd() < 0) {
        return failure(Step::Open, copy.error());
    }
    size_t written = 0;
    if ((error = writeArea(copy.fd(), area, progress, &written))) {
        return failure(Step::Write, error);
    }
    if ((error = syncFile(copy.fd(), false))) {
        return failure(Step::Sync, error);
    }
    if ((error = copy.publishNew(target.name))) {
        return error == EEXIST ? failure(Step::Changed, 0) : failure(Step::Publish, error);
    }
    if ((error = syncFile(folder, false))) {
        return failure(Step::SyncFolder, error, false);
    }
    return success(Method::Created);
}

}  // namespace

bool isTemporaryName(const char* name) {
    if (std::strncmp(name, kTempPrefix, kTempPrefixLength) != 0 ||
        std::strlen(name) != kTempPrefixLength + kTempRandom) {
        return false;
    }
    for (const char* c = name + kTempPrefixLength; *c; ++c) {
        if (!((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9'))) {
            return false;
        }
    }
    return true;
}

Outcome write(QByteArrayView area, const QString& path, const Progress& progress) {
    const FileSizeSignalBlock noSignal;
    const QByteArray native = QFile::encodeName(path);

    // One open, without waiting (a FIFO) and without taking a terminal; anything that is not a
    // regular file is refused before a byte is written. (Looking the name up a second time
    // costs as much as a third of the whole in-place save right after a sync.)
    Target target;
    target.fd = Fd(::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!target.fd.valid()) {
        const int error = errno;
        if (error == ENOENT) {
            return create(native, area, progress);
        }
        struct stat info {};
        if ((error == EISDIR || error == ENXIO) && ::stat(native.constData(), &info) == 0) {
            return failed(Failure{Step::NotRegular, 0, info.st_mode, true, 0});
        }
        return failure(Step::Open, error);
    }
    if (const int error = statOf(target.fd.get(), &target.info)) {
        return failure(Step::Open, error);
    }
    if (!S_ISREG(target.info.st_mode)) {
        return failed(Failure{Step::NotRegular, 0, target.info.st_mode, true, 0});
    }

    // The folder of the file's own name, for a copy to replace it; a file that no copy could
    // stand in for is written in place without looking further.
    if (!copyCanCarry(target.info)) {
        return writeInPlace(target, area, progress);
    }
    if (const std::optional<QByteArray> real = resolvedPath(target.fd.get(), native)) {
        openFolder(target, *real);
    }
    if (target.folderOpen && folderLetsUsRename(target.info, target.folderInfo)) {
        if (std::optional<Outcome> replaced = replace(target, area, progress)) {
            return *std::move(replaced);
        }
    }
    return writeInPlace(target, area, progress);
}

}  // namespace SafeSave
