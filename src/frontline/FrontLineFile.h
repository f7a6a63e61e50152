#pragma once

#include <functional>

#include <QString>

#include "frontline/FrontLineTable.h"
#include "frontline/Result.h"
#include "frontline/SafeSave.h"

// Reading and writing front-line files on disk. Every failure comes back as a message for the
// user that names the file and the reason; a failed load gives no table, and a failed save
// leaves the file on disk as it was.
namespace FrontLineFile {

// A file's name as a message or a line of output shows it: control characters (a line break, an
// escape) written as \n, \t, \r or \uXXXX, so that a name can neither start a line of its own
// nor hide part of a message. quotedName() puts it in double quotes.
QString printableName(const QString& path);
QString quotedName(const QString& path);

// A directory and a name, joined with the platform's separator, which is not doubled after a
// directory that already ends with one (a drive's root).
QString joinPath(const QString& directory, const QString& name);

struct RawArea {
    QByteArray area;  // the first 12000 bytes, or fewer when the file is shorter
    qint64 size = 0;  // the whole file's length
};

// Opens a regular file without waiting (a FIFO is refused, never read) and reads its first
// 12000 bytes, never more. Fails when the file could not be read at all.
Result<RawArea> readRecordArea(const QString& path);
// A regular file whole, opened the same way; refused when it holds more than `limit` bytes.
Result<QByteArray> readWhole(const QString& path, qint64 limit);

// Whether the file's bytes are a front-line file by the reader's rule
// (FrontLineFormat::whyNotAFrontLineFile); false for anything that cannot be read.
bool isFrontLineFile(const QString& path);

// Why a file of `size` bytes is no front-line file: it is shorter than the record area.
QString shortFileMessage(const QString& path, qint64 size);

// The whole record area of what was read from `path` (a file, or standard input read
// elsewhere); a shorter one is refused, as the editor refuses it.
Result<QByteArray> wholeArea(RawArea raw, const QString& path);

// What is at `path` now, as a save expects to find it again: no file, or a file that starts with
// the first 12000 bytes read of it now (anything, when it cannot be read).
SafeSave::Expected whatIsThere(const QString& path);

// Reads the first 12000 bytes of a regular file, never more, and decodes them into lines 0..19.
// Anything that is not a regular file is refused before it is read, so a FIFO cannot hang the
// program.
Result<FrontLineTable> load(const QString& path);

// The same, with the record area as it was read, for a later save to check against.
struct Loaded {
    FrontLineTable table;
    QByteArray area;
};
Result<Loaded> read(const QString& path);

// Writes lines 0..19 of the table as the file's record area (SafeSave: the file keeps every
// byte from 12000 on, its owner, mode, links and attributes, and a failed save leaves it as it
// was). Progress gets the 600 progress values as the records reach the file. The error is the
// message for the user.
Result<void> save(const FrontLineTable& table, const QString& path,
                  const std::function<void(int)>& progress = {});

// The same, over what the writer expects at that name (`expected`: the record area that was
// loaded or last saved, no file, or what the user was shown): nothing is written when the name
// stands for something else now, and the failure's step says so (Step::Stale).
struct SaveError {
    SafeSave::Step step = SafeSave::Step::None;
    QString message;
};
Result<void, SaveError> saveOver(const FrontLineTable& table, const QString& path,
                                 const SafeSave::Expected& expected,
                                 const std::function<void(int)>& progress = {});

// The message for the user about a failed save.
QString saveMessage(const SafeSave::Failure& failure, const QString& path);

}  // namespace FrontLineFile
