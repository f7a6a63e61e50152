#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "frontline/FrontLineFile.h"
#include "frontline/LineDump.h"
#include "frontline/Result.h"

// frntline's input and output: standard output written without a buffer and checked where it is
// written, messages on standard error, and inputs read from files or standard input within a
// bound, so that a FIFO or /dev/zero can neither make it wait nor fill the memory.
namespace CliIo {

constexpr int kFound = 1;     // check found something, diff a difference, build refused its JSON
constexpr int kUnusable = 2;  // a usage error, or a file that cannot be read or written

// '-': standard input or output.
extern const QString kStandard;

// Appends to standard output; the first failure is kept, and finish() then ends with status 2.
void out(QByteArrayView bytes);
void outText(const QString& text);

// Every command ends here: its status stands only if all of its output reached its target.
int finish(int status);

// "frntline: MESSAGE" on standard error, written whole whatever it holds.
void complain(const QString& message);
int fail(int status, const QString& message);
// "frntline: MESSAGE", then where the help is: the one line that GNU tools print, not the
// whole help. `command` empty: frntline's own help.
int usageError(const QString& message, const QString& command = {});

// A whole input: a regular file ('-': standard input, a file or a pipe) of at most 16 MiB.
Result<QByteArray> readInput(const QString& name);

// The first 12000 bytes of a front-line file or of standard input, and its length.
Result<FrontLineFile::RawArea> readArea(const QString& name);

// The whole record area; a shorter file is refused, as the editor refuses it.
Result<QByteArray> readWholeArea(const QString& name);

// The lines as a reader takes them from that area.
Result<LineDump::ReadLines> readLines(const QString& name);

// Whether two names lead to the same file (both exist, and have one device and inode).
bool sameFile(const QString& a, const QString& b);

}  // namespace CliIo
