// A library preloaded into frntline by the tests to make real system calls fail on one file:
//   KORVANE_FAULT_FILE  the file, found by its device and inode
//   KORVANE_FAULT=writes  the first write to it stops after 1000 bytes, every later one fails
//                         with EIO (so that putting the old bytes back fails too)
//   KORVANE_FAULT=shrink  reads of it end after 5000 bytes, as if the file had shrunk while
//                         it was read; its length as stat gives it stays
//   KORVANE_FAULT=unlocked-write  once, just before the save takes its lease on the file (after
//                         it has checked the file under its lock), another program that takes no
//                         lock opens the file by its name, writes a record of 20 bytes 0x5A at
//                         KORVANE_FAULT_OFFSET and closes it: between frntline's read and the
//                         moment its save takes the file's place
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

struct Target {
    bool known = false;
    dev_t dev = 0;
    ino_t ino = 0;
};

const Target& target() {
    static const Target t = [] {
        Target found;
        struct stat info {};
        const char* path = std::getenv("KORVANE_FAULT_FILE");
        if (path && ::stat(path, &info) == 0) {
            found = {true, info.st_dev, info.st_ino};
        }
        return found;
    }();
    return t;
}

bool isTarget(int fd) {
    struct stat info {};
    return target().known && ::fstat(fd, &info) == 0 && info.st_dev == target().dev &&
           info.st_ino == target().ino;
}

bool fault(const char* kind) {
    const char* asked = std::getenv("KORVANE_FAULT");
    return asked && std::strcmp(asked, kind) == 0;
}

int g_writes = 0;
size_t g_read = 0;
constexpr size_t kFirstWrite = 1000;
constexpr size_t kReadable = 5000;

template <class F>
F next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// How much of a write of `size` bytes may happen: all, part of the first, or none (-1).
ssize_t allowedWrite(int fd, size_t size) {
    if (!fault("writes") || !isTarget(fd)) {
        return ssize_t(size);
    }
    if (g_writes++ == 0) {
        return ssize_t(size < kFirstWrite ? size : kFirstWrite);
    }
    errno = EIO;
    return -1;
}

size_t allowedRead(int fd, size_t size) {
    if (!fault("shrink") || !isTarget(fd)) {
        return size;
    }
    const size_t left = g_read >= kReadable ? 0 : kReadable - g_read;
    return size < left ? size : left;
}

// The other program: a plain open, write and close of the file by its name, once.
void unlockedWrite() {
    static bool done = false;
    if (done || !fault("unlocked-write")) {
        return;
    }
    done = true;
    const char* path = std::getenv("KORVANE_FAULT_FILE");
    const char* offset = std::getenv("KORVANE_FAULT_OFFSET");
    const int fd = path ? ::open(path, O_WRONLY | O_CLOEXEC) : -1;
    if (fd < 0) {
        return;
    }
    char record[20];
    std::memset(record, 0x5A, sizeof record);
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    (void)real(fd, record, sizeof record, offset ? std::atol(offset) : 0);
    ::close(fd);
}

}  // namespace

extern "C" {

int fcntl(int fd, int cmd, ...) {
    static const auto real = next<int (*)(int, int, ...)>("fcntl");
    va_list args;
    va_start(args, cmd);
    const long arg = va_arg(args, long);
    va_end(args);
    if (cmd == F_SETLEASE && arg == F_RDLCK) {
        unlockedWrite();
    }
    return real(fd, cmd, arg);
}

int fcntl64(int fd, int cmd, ...) {
    va_list args;
    va_start(args, cmd);
    const long arg = va_arg(args, long);
    va_end(args);
    return fcntl(fd, cmd, arg);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    const ssize_t allowed = allowedWrite(fd, size);
    return allowed < 0 ? -1 : real(fd, data, size_t(allowed), offset);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off_t offset) {
    return pwrite(fd, data, size, offset);
}

ssize_t write(int fd, const void* data, size_t size) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    const ssize_t allowed = allowedWrite(fd, size);
    return allowed < 0 ? -1 : real(fd, data, size_t(allowed));
}

ssize_t read(int fd, void* data, size_t size) {
    static const auto real = next<ssize_t (*)(int, void*, size_t)>("read");
    const size_t allowed = allowedRead(fd, size);
    if (allowed == 0 && size > 0 && fault("shrink") && isTarget(fd)) {
        return 0;
    }
    const ssize_t n = real(fd, data, allowed);
    if (n > 0 && fault("shrink") && isTarget(fd)) {
        g_read += size_t(n);
    }
    return n;
}

ssize_t pread(int fd, void* data, size_t size, off_t offset) {
    static const auto real = next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    const size_t allowed = allowedRead(fd, size);
    if (allowed == 0 && size > 0 && fault("shrink") && isTarget(fd)) {
        return 0;
    }
    const ssize_t n = real(fd, data, allowed, offset);
    if (n > 0 && fault("shrink") && isTarget(fd)) {
        g_read += size_t(n);
    }
    return n;
}

ssize_t pread64(int fd, void* data, size_t size, off_t offset) {
    return pread(fd, data, size, offset);
}

}  // extern "C"
