// How a save decides between a new file, a copy that replaces the file, and a write in place,
// and runs each; the system calls, the metadata, the temporary copy and the lease it uses live
// in files of their own.
#include "frontline/SafeSave.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include <QByteArray>
#include <QFile>

#include "frontline/FileLocation.h"
#include "frontline/FileMetadata.h"
#include "frontline/FileName.h"
#include "frontline/FileSizeSignalBlock.h"
#include "frontline/PosixIo.h"
#include "frontline/TempCopy.h"
#include "frontline/UniqueFd.h"
#include "frontline/WriterWatch.h"

namespace SafeSave {

namespace {

using FileMetadata::FileInfo;
using FileMetadata::infoOf;
using FileMetadata::sameFile;

// How long a save waits for another save of the same file.
constexpr int kLockWaitMs = 10000;

Failed<Failure> failure(Step step, int error, bool untouched = true, int restoreError = 0) {
    return failed(Failure{step, error, 0, untouched, restoreError});
}

Failed<Failure> notRegular(mode_t type) {
    return failed(Failure{Step::NotRegular, 0, type, true, 0});
}

// Writes all the bytes at the start of the file, telling `written` how far they got.
int writeBytes(int fd, QByteArrayView bytes, const Written& written, size_t* done) {
    return PosixIo::writeAt(
        fd, bytes.data(), size_t(bytes.size()), 0, done,
        written ? [&](size_t n) { written(qint64(n)); } : std::function<void(size_t)>());
}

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
bool folderLetsUsRename(const FileInfo& file, const FileLocation& at) {
    const uid_t me = ::geteuid();
    if ((at.folderInfo.mode & S_ISVTX) && me != 0 && me != at.folderInfo.uid && me != file.uid) {
        return false;
    }
    int flags = 0;
    return ::ioctl(at.folder.get(), FS_IOC_GETFLAGS, &flags) != 0 ||
           !(unsigned(flags) & (FS_APPEND_FL | FS_IMMUTABLE_FL));
}

// An existing regular file, locked against other saves of ours, with what we know of it.
struct Target {
    FileLocation at;
    UniqueFd readOnly;   // where the file may be replaced: holds the lock, the source of a copy
    UniqueFd readWrite;  // where it is written in place; holds the lock when there is no readOnly
    FileInfo info{};
};

// Opens the regular file `expected` by its name, never through a link; EAGAIN when the name has
// come to stand for another file meanwhile.
int openForWriting(Target& target) {
    if (target.readWrite.valid()) {
        return 0;
    }
    target.readWrite = UniqueFd(::openat(target.at.folder.get(), target.at.name.constData(),
                                         O_RDWR | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK));
    if (!target.readWrite.valid()) {
        return errno;
    }
    FileInfo got{};
    if (infoOf(target.readWrite.get(), &got) != 0 || !sameFile(got, target.info)) {
        target.readWrite.reset();
        return EAGAIN;
    }
    return 0;
}

// Opens and locks the existing file at `at`, for reading only where a copy may replace it (a
// writable descriptor of ours would count as a program writing to the file), else for reading
// and writing. Nothing when its name has meanwhile come to stand for another file (another save
// replaced it while we waited for the lock): then look again.
std::optional<Result<Target, Failure>> openTarget(FileLocation&& at, bool forCopy) {
    // Found out by its name alone: a device or a FIFO is refused before it is opened.
    if (!S_ISREG(at.info.mode)) {
        return notRegular(at.info.mode);
    }
    Target target;
    target.at = std::move(at);
    const int folder = target.at.folder.get();
    const QByteArray& name = target.at.name;
    UniqueFd& locked = forCopy ? target.readOnly : target.readWrite;
    locked = UniqueFd(
        ::openat(folder, name.constData(),
                 (forCopy ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK));
    if (!locked.valid()) {
        if (errno == ENOENT || errno == ELOOP) {
            return std::nullopt;  // gone, or a link now
        }
        return failure(Step::Open, errno);
    }
    if (const int error = PosixIo::lockExclusively(locked.get(), kLockWaitMs)) {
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

Outcome create(FileLocation& at, QByteArrayView bytes, const Written& written) {
    const int folder = at.folder.get();
    TempCopy copy(folder, at.name, 0666);  // as any new file: the umask and a default ACL apply
    if (copy.fd() < 0) {
        return failure(Step::Open, copy.error());
    }
    size_t done = 0;
    if (const int error = writeBytes(copy.fd(), bytes, written, &done)) {
        return failure(Step::Write, error);
    }
    if (const int error = PosixIo::syncFile(copy.fd(), false)) {
        return failure(Step::Sync, error);
    }
    if (const int error = copy.publishNew(at.name)) {
        return error == EEXIST ? failure(Step::Changed, 0) : failure(Step::Publish, error);
    }
    if (const int error = PosixIo::syncFile(folder, false)) {
        return failure(Step::SyncFolder, error, false);
    }
    return {};
}

// Replaces the file with a copy made beside it. Nothing when that turns out not to be possible
// without a trace, before anything of the file was touched: then the file is written in place.
std::optional<Outcome> replace(Target& target, QByteArrayView bytes, Tail tail,
                               const Written& written, Seen* seen) {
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
    size_t done = 0;
    int error = writeBytes(copy.fd(), bytes, written, &done);
    if (!error && tail == Tail::Keep && target.info.size > bytes.size()) {
        error = PosixIo::copyTail(source, copy.fd(), bytes.size(), target.info.size);
    }
    if (noRoomForACopy(error)) {
        return std::nullopt;  // the file itself needs no more room
    }
    if (error) {
        return failure(Step::Write, error);
    }
    if (!FileMetadata::carryOver(source, target.info, copy.fd())) {
        return std::nullopt;
    }
    error = PosixIo::syncFile(copy.fd(), false);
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
    if (infoOf(source, &now) != 0 || !FileMetadata::unchanged(target.info, now) ||
        writers.otherWriter()) {
        return std::nullopt;
    }
    error = copy.exchange(target.at.name);
    if (!error) {
        // A program that began to open the old file for writing just before the exchange is
        // held back by the lease and would write into it: the old file goes back to its name.
        // (The exchange itself gave the old file a new change time.)
        if (infoOf(source, &now) != 0 || now.size != target.info.size ||
            !FileMetadata::sameTime(now.modified, target.info.modified) || writers.otherWriter()) {
            const int back = copy.exchange(target.at.name);
            if (back == 0) {
                return std::nullopt;
            }
            return failure(Step::Publish, back, false);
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
    if (seen) {
        // The replaced file, as it ended: what a writer that takes no lock put into it since
        // the caller read it is there, and nowhere else.
        QByteArray old(qsizetype(std::min<qint64>(target.info.size, Seen::kMostSeen)),
                       Qt::Uninitialized);
        size_t got = 0;
        if (PosixIo::readAt(source, old.data(), size_t(old.size()), 0, &got) == 0) {
            old.resize(qsizetype(got));
            *seen = Seen{true, true, std::move(old)};
        }
    }
    if (const int syncError = PosixIo::syncFile(folder, false)) {
        return failure(Step::SyncFolder, syncError, false);
    }
    return Outcome{};
}

// Whether the locked file is what the writer expects of it.
bool holds(const Target& target, const Expected& expected) {
    if (expected.kind == Expected::Kind::Anything) {
        return true;
    }
    if (expected.kind == Expected::Kind::Absent) {
        return false;  // there is a file
    }
    const int fd = target.readOnly.valid() ? target.readOnly.get() : target.readWrite.get();
    QByteArray now(expected.start.size(), Qt::Uninitialized);
    size_t got = 0;
    return PosixIo::readAt(fd, now.data(), size_t(now.size()), 0, &got) == 0 &&
           got == size_t(expected.start.size()) && now == expected.start;
}

// Writes the bytes over the file's first bytes (and, dropping the tail, cuts the file there).
// If that cannot be finished, the old bytes go back, and the file is called untouched only when
// they are back on disk.
Outcome writeInPlace(Target& target, QByteArrayView bytes, Tail tail, const Written& written,
                     Seen* seen) {
    const int fd = target.readWrite.get();
    const FileInfo& old = target.info;
    const QByteArray capability = FileMetadata::capabilityOf(fd);
    const bool privileged = (old.mode & (S_ISUID | S_ISGID)) || !capability.isEmpty();
    if (privileged && !FileMetadata::mayPutBack(old, !capability.isEmpty())) {
        return failure(Step::Privileges, EPERM);
    }
    // The bytes that the write covers; dropping the tail covers the whole file.
    const qint64 covered = tail == Tail::Drop ? old.size : std::min<qint64>(old.size, bytes.size());
    QByteArray before(covered, Qt::Uninitialized);
    size_t got = 0;
    if (const int error = PosixIo::readAt(fd, before.data(), size_t(covered), 0, &got)) {
        return failure(Step::Read, error);
    }
    before.resize(qsizetype(got));
    if (seen) {
        *seen = Seen{true, covered == old.size, before};
    }

    size_t done = 0;
    Step step = Step::Write;
    int error = writeBytes(fd, bytes, written, &done);
    const bool cut = !error && tail == Tail::Drop && old.size > bytes.size();
    if (cut && ::ftruncate(fd, bytes.size()) != 0) {
        error = errno;
    }
    if (!error) {
        step = Step::Sync;
        error = PosixIo::syncFile(fd, true);
    }
    if (!error) {
        if (privileged) {
            if (const int lost = FileMetadata::putBack(fd, old, capability)) {
                return failure(Step::KeepPrivileges, lost, false);
            }
        }
        return {};
    }
    if (done == 0 && step == Step::Write && !cut) {
        return failure(step, error);
    }
    // Only what was written goes back: with a file-size limit, the bytes beyond it were never
    // reached, and writing them again would fail the same way. A cut file gets all of them.
    const size_t back = cut ? size_t(before.size()) : std::min(size_t(before.size()), done);
    int restoreError = PosixIo::writeAt(fd, before.constData(), back, 0);
    if (!restoreError && (cut || old.size < bytes.size()) && ::ftruncate(fd, old.size) != 0) {
        restoreError = errno;
    }
    if (!restoreError) {
        restoreError = PosixIo::syncFile(fd, true);
    }
    if (!restoreError && privileged) {
        restoreError = FileMetadata::putBack(fd, old, capability);
    }
    return failure(step, error, restoreError == 0, restoreError);
}

}  // namespace

Outcome write(QByteArrayView bytes, const QString& path, Tail tail, const Written& written,
              const Expected& expected, Seen* seen) {
    const FileSizeSignalBlock noSignal;
    const QByteArray native = FileName::encode(path);
    // Another program may create, remove or replace the file between our looks at it; each
    // such race sends us round again, a few times at most.
    for (int attempt = 0; attempt < 8; ++attempt) {
        Result<FileLocation, Failure> located = FileLocation::of(native);
        if (!located) {
            return failed(located.error());
        }
        if (!located->exists) {
            if (expected.kind == Expected::Kind::StartsWith) {
                return failure(Step::Stale, 0);  // what was read is gone
            }
            Outcome created = create(*located, bytes, written);
            if (!created && created.error().failedAt == Step::Changed) {
                if (expected.kind == Expected::Kind::Absent) {
                    return failure(Step::Stale, 0);  // made meanwhile, by another writer
                }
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
        // Under the lock: the writer read this file, and no other writer has changed it since.
        if (!holds(target, expected)) {
            return failure(Step::Stale, 0);
        }
        if (forCopy) {
            // Whether it may be written at all, before the copy is made; then closed again.
            if (const int error = openForWriting(target)) {
                if (error == EAGAIN) {
                    continue;  // the name stands for another file now
                }
                return failure(Step::Open, error);
            }
            target.readWrite.reset();
            if (copyCanCarry(target.info) && folderLetsUsRename(target.info, target.at)) {
                if (std::optional<Outcome> replaced = replace(target, bytes, tail, written, seen)) {
                    return *replaced;
                }
            }
        }
        if (const int error = openForWriting(target)) {
            if (error == EAGAIN) {
                continue;
            }
            return failure(Step::Open, error);
        }
        return writeInPlace(target, bytes, tail, written, seen);
    }
    return failure(Step::Changed, 0);
}

}  // namespace SafeSave
