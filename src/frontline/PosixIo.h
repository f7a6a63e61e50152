#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>

#include <QByteArray>

#include "frontline/Result.h"

// The loops around the system calls that read, write, copy, sync and lock files, each taking
// EINTR and short transfers in its stride, and the one reader of a whole regular file. Each
// returns 0 or the errno of the call that failed, as the calls themselves do.
namespace PosixIo {

// Writes all of `size` bytes at `offset`. `done` gets the number of bytes that did reach the
// file; `reached`, if given, hears that number after every write that added to it.
int writeAt(int fd, const char* data, size_t size, off_t offset, size_t* done = nullptr,
            const std::function<void(size_t)>& reached = {});

// Reads up to `size` bytes at `offset` (at the current position when `offset` is negative),
// fewer only at the end of the file; `got` gets how many.
int readAt(int fd, char* data, size_t size, off_t offset, size_t* got);

// Reads from the current position to the end, or to `limit` bytes, whichever comes first.
Result<QByteArray, int> readUpTo(int fd, qint64 limit);

int syncFile(int fd, bool dataOnly);

// Copies bytes [offset, offset + length) of `in` to the same place in `out`, in the kernel
// where it can, else through a fixed buffer.
int copyRange(int in, int out, off_t offset, off_t length);

// Copies a file's bytes from `from` to `size`, data regions only, then gives the copy that
// length, so that holes stay holes and a sparse file of any size costs no memory.
int copyTail(int in, int out, off_t from, off_t size);

// Waits for an exclusive flock on an open file or folder, at most `waitMs` milliseconds
// (EWOULDBLOCK when the time ran out).
int lockExclusively(int fd, int waitMs);

// A regular file as far as it was read.
struct RegularFile {
    QByteArray bytes;  // its first bytes, up to the limit asked for
    qint64 size = 0;   // its length when it was opened
};

struct ReadFailure {
    enum class Stage { Open, NotRegular, Read };
    Stage stage = Stage::Open;
    int error = 0;
    mode_t type = 0;  // of what is no regular file
};

// Opens a file for reading without waiting (a FIFO does not block) and without taking a
// terminal, refuses anything that is not a regular file before reading it, and reads its first
// `limit` bytes, fewer only when the file is shorter.
Result<RegularFile, ReadFailure> readRegularFile(const QByteArray& path, qint64 limit);

}  // namespace PosixIo
