/*
 * Carries the bytes of the frntline commands in and out and turns failures into messages and exit
 * statuses. Inputs pass through one size check, whether they come from a named file or standard
 * input, except that readArea() leaves a named file to FrontLineFile. Output goes straight to the
 * descriptor, and the first error is kept in g_outputError, which silences later writes until
 * finish() reports it. A command therefore calls finish() last, after its final out().
 */
#include "cli/CliIo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <QFile>

#include "frontline/FrontLineFormat.h"
#include "frontline/PosixIo.h"

namespace CliIo {

namespace {

// No input of ours is anywhere near this; a bound keeps a wrong one from filling the memory.
constexpr qint64 kMaxInput = 16 << 20;

// The first failure of a write to standard output.
int g_outputError = 0;

QString reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Turns the errno of a failed read into a message and refuses an input over the limit. The callers
// ask for kMaxInput + 1 bytes: a result of 16777217 bytes shows that the input is too long, while
// one of exactly 16777216 still passes.
Result<QByteArray> bounded(Result<QByteArray, int> read, const QString& what) {
    if (!read) {
        return failed(QStringLiteral("%1 could not be read: %2").arg(what, reason(read.error())));
    }
    if (read->size() > kMaxInput) {
        return failed(QStringLiteral("%1 holds more than %2 MiB, more than any front-line "
                                     "input; nothing was read")
                          .arg(what)
                          .arg(kMaxInput >> 20));
    }
    return *std::move(read);
}

// Standard input, when it is a file or a pipe: a device is refused, as a closed one is.
Result<QByteArray> readStandardInput() {
    struct stat info {};
    if (::fstat(STDIN_FILENO, &info) != 0) {
        return failed(QStringLiteral("standard input could not be read: %1").arg(reason(errno)));
    }
    // A device such as /dev/zero has no end and a terminal would wait for typing, so both are
    // turned away before the first read.
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) || S_ISDIR(info.st_mode)) {
        return failed(QStringLiteral("standard input is a device, not a file or a pipe"));
    }
    return bounded(PosixIo::readUpTo(STDIN_FILENO, kMaxInput + 1),
                   QStringLiteral("standard input"));
}

}  // namespace

const QString kStandard = QStringLiteral("-");

void out(QByteArrayView bytes) {
    // write() may take only part of the bytes: of 12000 it may take 4096, and the loop then goes
    // on with the other 7904. Once an error is kept, nothing more is written.
    while (!bytes.isEmpty() && g_outputError == 0) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), size_t(bytes.size()));
        // A signal came before any byte was written, so the same bytes are tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write of 0 bytes sets no errno; it counts as EIO, or the loop could turn forever.
            g_outputError = n < 0 ? errno : EIO;
            return;
        }
        bytes = bytes.sliced(n);
    }
}

void outText(const QString& text) {
    out(QByteArrayView(text.toUtf8()));
}

int finish(int status) {
    // Some file systems report a failed write only at the close. EBADF is let through: a command
    // that printed nothing may run with standard output closed, while a write to it would already
    // have left its error in g_outputError.
    if (g_outputError == 0 && ::close(STDOUT_FILENO) != 0 && errno != EBADF) {
        g_outputError = errno;
    }
    if (g_outputError != 0) {
        return fail(
            kUnusable,
            QStringLiteral("standard output could not be written: %1").arg(reason(g_outputError)));
    }
    return status;
}

void complain(const QString& message) {
    const QByteArray line = QByteArrayLiteral("frntline: ") + message.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
}

// Returns the status it is given, so that a caller can report and end in one return statement.
int fail(int status, const QString& message) {
    complain(message);
    return status;
}

int usageError(const QString& message, const QString& command) {
    complain(message);
    const QByteArray text = "Try 'frntline " +
                            (command.isEmpty() ? QByteArray() : command.toUtf8() + ' ') +
                            "--help' for more information.\n";
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    return kUnusable;
}

Result<QByteArray> readInput(const QString& name) {
    if (name == kStandard) {
        return readStandardInput();
    }
    Result<PosixIo::RegularFile, PosixIo::ReadFailure> file =
        PosixIo::readRegularFile(QFile::encodeName(name), kMaxInput + 1);
    if (!file) {
        switch (file.error().stage) {
            case PosixIo::ReadFailure::Stage::Open:
                return failed(
                    QStringLiteral("%1 could not be opened: %2")
                        .arg(FrontLineFile::quotedName(name), reason(file.error().error)));
            case PosixIo::ReadFailure::Stage::NotRegular:
                return failed(QStringLiteral("%1 is not a regular file (a directory, a device or "
                                             "a pipe), so it was not read")
                                  .arg(FrontLineFile::quotedName(name)));
            // A failed read leaves the switch, and bounded() below words its errno as it does for
            // standard input.
            case PosixIo::ReadFailure::Stage::Read:
                break;
        }
        return bounded(failed(file.error().error), FrontLineFile::quotedName(name));
    }
    return bounded(std::move(file->bytes), FrontLineFile::quotedName(name));
}

Result<FrontLineFile::RawArea> readArea(const QString& name) {
    if (name != kStandard) {
        return FrontLineFile::readRecordArea(name);
    }
    Result<QByteArray> all = readStandardInput();
    if (!all) {
        return failed(all.error());
    }
    // Standard input is read to its end, not just for the area, because the second member is the
    // full length. A short input gives a short area, which readWholeArea() has checked.
    return FrontLineFile::RawArea{all->left(FrontLineFormat::kAreaBytes), all->size()};
}

Result<QByteArray> readWholeArea(const QString& name) {
    Result<FrontLineFile::RawArea> raw = readArea(name);
    if (!raw) {
        return failed(raw.error());
    }
    return FrontLineFile::wholeArea(*std::move(raw), name);
}

Result<LineDump::ReadLines> readLines(const QString& name) {
    const Result<QByteArray> area = readWholeArea(name);
    if (!area) {
        return failed(area.error());
    }
    return LineDump::read(*area);
}

bool sameFile(const QString& a, const QString& b) {
    if (a == kStandard || b == kStandard) {
        return false;
    }
    struct stat first {};
    struct stat second {};
    // stat() follows symbolic links, so these and hard links count as the same file. A name that
    // cannot be looked up matches nothing.
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace CliIo
