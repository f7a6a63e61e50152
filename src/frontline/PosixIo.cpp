/*
 * Moves file bytes through plain descriptors, in loops that go on until the amount asked for is
 * done, the file ends or a call fails for good. readAt and writeAt are the base: readUpTo and the
 * fallback in copyRange are built on them, copyTail hands each data region to copyRange, and
 * readRegularFile checks the open descriptor before it calls readUpTo. Nothing is kept between
 * calls.
 */
#include "frontline/PosixIo.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "frontline/UniqueFd.h"

namespace PosixIo {

// `done` is set on failure too, so a caller such as SafeSave's writeInPlace knows how many bytes
// it has to put back. `reached` hears the running total, not the size of the latest piece.
int writeAt(int fd, const char* data, size_t size, off_t offset, size_t* done,
            const std::function<void(size_t)>& reached) {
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
        // A write that takes nothing sets no errno and could repeat for ever, so it is reported as
        // EIO.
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
        // read() advances the descriptor's own position, so only pread has to add the bytes
        // already in the buffer.
        const ssize_t n = offset < 0 ? ::read(fd, data + *got, size - *got)
                                     : ::pread(fd, data + *got, size - *got, offset + off_t(*got));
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

// With `dataOnly`, fdatasync may leave out metadata that reading the data back does not need, such
// as the times. SafeSave passes false for folders and new copies.
int syncFile(int fd, bool dataOnly) {
    while ((dataOnly ? ::fdatasync(fd) : ::fsync(fd)) != 0) {
        if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

int copyRange(int in, int out, off_t offset, off_t length) {
    bool inKernel = true;
    while (length > 0) {
        if (inKernel) {
            // The call advances the offsets it is given, not the descriptors' positions, so it
            // gets copies; `offset` and `length` move only by what was really copied.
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
            // These errors say that this pair of files cannot be copied this way, not that the
            // copy is lost. The buffer loop takes over at the current offset, and the kernel is
            // not tried again in this call.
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

int copyTail(int in, int out, off_t from, off_t size) {
    off_t position = from;
    while (position < size) {
        // Each round finds the next data at or after `position`, then the hole that ends it. With
        // data at 0..4096 and 1 MiB..1 MiB+4096, copyRange runs twice and the gap is never read.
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
        // Data can begin at or beyond `size` when the file has grown since its size was taken;
        // that part is not copied.
        if (data >= size) {
            break;
        }
        hole = std::min(hole, size);
        if (const int error = copyRange(in, out, data, hole - data)) {
            return error;
        }
        position = hole;
    }
    // Sets the exact length even when the file ends in a hole, for which nothing was written.
    return ::ftruncate(out, size) == 0 ? 0 : errno;
}

Result<QByteArray, int> readUpTo(int fd, qint64 limit) {
    // Straight into the array, a chunk at a time: a small file costs one allocation and no copy,
    // and a large limit allocates only what is there.
    constexpr qint64 kChunk = 65536;
    QByteArray data;
    qsizetype have = 0;
    while (have < limit) {
        const qsizetype want = qsizetype(std::min(kChunk, limit - have));
        data.resize(have + want);
        size_t got = 0;
        if (const int error = readAt(fd, data.data() + have, size_t(want), -1, &got)) {
            return failed(error);
        }
        have += qsizetype(got);
        // readAt comes back short only at the end of the file. With a limit of 100000 the chunks
        // are 65536 and 34464 bytes; a 10-byte file ends the loop in the first round.
        if (qsizetype(got) < want) {
            break;
        }
    }
    data.resize(have);
    return data;
}

int lockExclusively(int fd, int waitMs) {
    // `waited` counts rounds of 5 ms, not real time: a `waitMs` of 10 gives tries at 0, 5 and 10.
    // Even a `waitMs` of 0 tries once.
    for (int waited = 0;; waited += 5) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return 0;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK || waited >= waitMs) {
            return errno;
        }
        const timespec pause{0, 5'000'000};
        ::nanosleep(&pause, nullptr);
    }
}

Result<RegularFile, ReadFailure> readRegularFile(const QByteArray& path, qint64 limit) {
    using Stage = ReadFailure::Stage;
    const UniqueFd fd(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
        return failed(ReadFailure{Stage::Open, errno, 0});
    }
    struct stat info {};
    // Asked of the open descriptor rather than the path, so the file judged is the file read.
    if (::fstat(fd.get(), &info) != 0) {
        return failed(ReadFailure{Stage::Read, errno, 0});
    }
    if (!S_ISREG(info.st_mode)) {
        return failed(ReadFailure{Stage::NotRegular, 0, info.st_mode});
    }
    Result<QByteArray, int> bytes = readUpTo(fd.get(), limit);
    if (!bytes) {
        return failed(ReadFailure{Stage::Read, bytes.error(), 0});
    }
    // The size dates from before the read, so it can differ from the number of bytes if the file
    // changes in between.
    return RegularFile{*std::move(bytes), qint64(info.st_size)};
}

}  // namespace PosixIo
