/*
 * Moves front-line tables between disk and memory and words each failure for the user. Reading is
 * a chain: the file's first 12000 bytes are fetched, a shorter area is refused, and
 * FrontLineFormat decodes the rest into a table. Saving encodes the whole table before SafeSave
 * touches the path, so a point that does not fit stops the save while the file is still as it was.
 * The functions share no state; a load and a later save are tied only by the record area, handed
 * back in SafeSave::Expected.
 */
#include "frontline/FrontLineFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>

#include "frontline/FileName.h"
#include "frontline/FrontLineFormat.h"
#include "frontline/PosixIo.h"
#include "frontline/SafeSave.h"

namespace FrontLineFile {

namespace {

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// What a path holds, for the messages: a regular file passes, everything else is named.
std::optional<QString> notARegularFile(const QString& path, mode_t mode) {
    if (S_ISREG(mode)) {
        return std::nullopt;
    }
    if (S_ISDIR(mode)) {
        return QStringLiteral("%1 is a directory, not a front-line file.").arg(quotedName(path));
    }
    const QString kind = S_ISSOCK(mode)                   ? QStringLiteral("a socket")
                         : S_ISFIFO(mode)                 ? QStringLiteral("a pipe (FIFO)")
                         : S_ISCHR(mode) || S_ISBLK(mode) ? QStringLiteral("a device")
                                                          : QStringLiteral("of no kind known here");
    return QStringLiteral("%1 is not a regular file but %2, so it was left alone.")
        .arg(quotedName(path), kind);
}

}  // namespace

QString printableName(const QString& path) {
    QString shown;
    shown.reserve(path.size());
    const QString native = QDir::toNativeSeparators(path);
    for (qsizetype i = 0; i < native.size(); ++i) {
        const QChar c = native.at(i);
        // This test comes first because a kept byte is a lone surrogate, which has no control
        // category and would reach the last branch unchanged. The byte FF gives kept = 255 and is
        // shown as \xff.
        if (const int kept = FileName::keptByteAt(native, i); kept >= 0) {
            // A byte of the name that is not UTF-8 (FileName keeps it so), shown as what it is.
            shown += QStringLiteral("\\x%1").arg(kept, 2, 16, QChar(u'0'));
        } else if (c == u'\n') {
            shown += QStringLiteral("\\n");
        } else if (c == u'\t') {
            shown += QStringLiteral("\\t");
        } else if (c == u'\r') {
            shown += QStringLiteral("\\r");
        } else if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
                   c == QChar::ParagraphSeparator) {
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
        } else {
            shown += c;
        }
    }
    return shown;
}

QString quotedName(const QString& path) {
    return u'"' + printableName(path) + u'"';
}

QString joinPath(const QString& directory, const QString& name) {
    const QChar separator = QDir::separator();
    // "/" and "a" give "/a"; "/home" and "a" give "/home/a". An empty directory does not stand for
    // the current one: it gives "/a" as well.
    return directory.endsWith(separator) ? directory + name : directory + separator + name;
}

QString shortFileMessage(const QString& path, qint64 size) {
    return QStringLiteral(
               "%1 is not a front-line file: it holds %2 bytes, and a front-line file "
               "holds at least %3.")
        .arg(quotedName(path))
        .arg(size)
        .arg(FrontLineFormat::kAreaBytes);
}

namespace {

// A regular file's first `limit` bytes, opened without waiting: a FIFO is refused, never read.
Result<PosixIo::RegularFile> readRegular(const QString& path, qint64 limit) {
    Result<PosixIo::RegularFile, PosixIo::ReadFailure> file =
        PosixIo::readRegularFile(FileName::encode(path), limit);
    if (!file) {
        const PosixIo::ReadFailure& why = file.error();
        switch (why.stage) {
            case PosixIo::ReadFailure::Stage::Open:
                return failed(QStringLiteral("%1 could not be opened: %2.")
                                  .arg(quotedName(path), systemReason(why.error)));
            case PosixIo::ReadFailure::Stage::NotRegular:
                // The dereference relies on why.type being the mode of something other than a
                // regular file; for a regular one the optional would be empty.
                return failed(*notARegularFile(path, why.type));
            case PosixIo::ReadFailure::Stage::Read:
                break;
        }
        return failed(QStringLiteral("%1 could not be read: %2.")
                          .arg(quotedName(path), systemReason(why.error)));
    }
    return *std::move(file);
}

}  // namespace

// For a file of 20000 bytes the area holds 12000 and size is 20000; for one of 500 bytes both are
// 500. If the size was taken as 20000 but only 7000 bytes came, size is 7000, so it agrees with
// the area. A short file is no failure here: wholeArea() refuses it later.
Result<RawArea> readRecordArea(const QString& path) {
    Result<PosixIo::RegularFile> file = readRegular(path, FrontLineFormat::kAreaBytes);
    if (!file) {
        return failed(file.error());
    }
    RawArea result;
    result.area = std::move(file->bytes);
    // A file that shrank while it was read is as long as what could be read.
    result.size =
        result.area.size() < FrontLineFormat::kAreaBytes ? result.area.size() : file->size;
    return result;
}

Result<QByteArray> readWhole(const QString& path, qint64 limit) {
    // One byte more than allowed is asked for, so that a file over the limit shows itself without
    // being read whole: with a limit of 100, a 101st byte is proof enough.
    Result<PosixIo::RegularFile> file = readRegular(path, limit + 1);
    if (!file) {
        return failed(file.error());
    }
    if (file->bytes.size() > limit) {
        return failed(
            QStringLiteral("%1 is larger than a front-line file can be").arg(quotedName(path)));
    }
    return std::move(file->bytes);
}

SafeSave::Expected whatIsThere(const QString& path) {
    struct stat info {};
    // lstat() looks at the name itself, so a link that leads nowhere still counts as something
    // there. Only ENOENT means that the name is free; after any other error the read below is
    // tried, and if that fails too, the save is told to expect anything.
    if (::lstat(FileName::encode(path).constData(), &info) != 0 && errno == ENOENT) {
        return SafeSave::Expected::absent();
    }
    const Result<RawArea> raw = readRecordArea(path);
    return raw ? SafeSave::Expected::startingWith(raw->area) : SafeSave::Expected();
}

bool isFrontLineFile(const QString& path) {
    const Result<RawArea> raw = readRecordArea(path);
    return raw && !FrontLineFormat::whyNotAFrontLineFile(raw->area);
}

Result<QByteArray> wholeArea(RawArea raw, const QString& path) {
    if (raw.area.size() < FrontLineFormat::kAreaBytes) {
        return failed(shortFileMessage(path, raw.area.size()));
    }
    return std::move(raw.area);
}

Result<Loaded> read(const QString& path) {
    Result<RawArea> raw = readRecordArea(path);
    if (!raw) {
        return failed(raw.error());
    }
    Result<QByteArray> area = wholeArea(*std::move(raw), path);
    if (!area) {
        return failed(area.error());
    }
    // decode() looks at the area in place, so it must run before the area is moved into the
    // result.
    Result<FrontLineTable> table = FrontLineFormat::decode(*area);
    if (!table) {
        return failed(table.error());
    }
    return Loaded{*std::move(table), *std::move(area)};
}

Result<FrontLineTable> load(const QString& path) {
    Result<Loaded> loaded = read(path);
    if (!loaded) {
        return failed(loaded.error());
    }
    return loaded->table;
}

Result<void> save(const FrontLineTable& table, const QString& path,
                  const std::function<void(int)>& progress) {
    // The empty braces are an Expected that asks for nothing, so this saves over whatever is at
    // the path. The step is dropped, and only the message tells how far the save got.
    const Result<void, SaveError> saved = saveOver(table, path, {}, progress);
    if (!saved) {
        return failed(saved.error().message);
    }
    return {};
}

Result<void, SaveError> saveOver(const FrontLineTable& table, const QString& path,
                                 const SafeSave::Expected& expected,
                                 const std::function<void(int)>& progress) {
    const Result<QByteArray, FrontLineFormat::UnsavablePoint> area = FrontLineFormat::encode(table);
    if (!area) {
        // Step::None, since SafeSave has not been called yet.
        return failed(SaveError{SafeSave::Step::None, area.error().message()});
    }
    // The bar moves by whole records, as the bytes reach the file.
    int records = 0;
    // `bytes` is the total so far, not the size of the last write, and `records` carries over
    // between calls. A total of 50 makes 2 whole records and reports 21 and 41; a following 60
    // reports 61. The half-written third record waits, and a repeated total reports nothing.
    const auto reached = [&](qint64 bytes) {
        for (; records < bytes / FrontLineFormat::kRecordBytes; ++records) {
            progress(FrontLineFormat::progressAfter(records + 1));
        }
    };
    // Without a progress function SafeSave gets no callback at all: `reached` would call an empty
    // std::function, which throws.
    const SafeSave::Outcome saved =
        SafeSave::write(*area, path, SafeSave::Tail::Keep,
                        progress ? SafeSave::Written(reached) : nullptr, expected);
    // A failure here does not prove that the old file is still there: at SyncFolder and
    // KeepPrivileges the new bytes are already in place. A caller that must know has to look at
    // the step.
    if (!saved) {
        return failed(SaveError{saved.error().failedAt, saveMessage(saved.error(), path)});
    }
    return {};
}

QString saveMessage(const SafeSave::Failure& outcome, const QString& path) {
    using SafeSave::Step;
    const QString file = quotedName(path);
    // Where a text takes both the file and the reason, they go into one arg() call. It fills the
    // markers in a single pass, so a "%2" inside a file name is not taken for a marker.
    const QString reason = systemReason(outcome.error);
    const QString nothing = QStringLiteral(" Nothing was saved.");
    // The order of the tests matters. This step and the next failed after the save was made, and a
    // file that could not be put back is not untouched either; all three must return before the
    // switch, whose texts end in "Nothing was saved."
    if (outcome.failedAt == Step::SyncFolder) {
        return QStringLiteral(
                   "%1 was saved, but its folder could not be synced to disk: %2. After a "
                   "power failure the old file may come back; save again to be sure.")
            .arg(file, reason);
    }
    if (outcome.failedAt == Step::KeepPrivileges) {
        return QStringLiteral(
                   "%1 was saved, but the set-user-ID or set-group-ID bit or the file capability "
                   "that writing it cleared could not be put back: %2. Set them again (chmod, "
                   "setcap) before the file is used.")
            .arg(file, reason);
    }
    if (!outcome.untouched) {
        return QStringLiteral(
                   "%1 could not be written: %2, and putting its old contents back failed "
                   "too: %3. The file may be damaged. The table is still in memory: save it "
                   "under another name.")
            .arg(file, reason, systemReason(outcome.restoreError));
    }
    // The cases down to Stale are refusals that explain themselves and leave the system's reason
    // out; from Open on a system call failed, and its reason is given.
    switch (outcome.failedAt) {
        case Step::NotRegular:
            return *notARegularFile(path, outcome.fileType) + nothing;
        case Step::UnsafeLink:
            return QStringLiteral(
                       "%1 is a symbolic link in a folder that other users may write, and it "
                       "belongs neither to you nor to the folder's owner, so it may have been "
                       "put there to make you overwrite another file; it was not followed. "
                       "Save under another name, or remove the link.")
                       .arg(file) +
                   nothing;
        case Step::Busy:
            return QStringLiteral(
                       "%1 is being saved by another program (the lock on it was not released "
                       "within 10 seconds). Try again in a moment.")
                       .arg(file) +
                   nothing;
        case Step::Privileges:
            return QStringLiteral(
                       "%1 has a set-user-ID or set-group-ID bit or a file capability, which "
                       "writing the file would clear, and you may not set it again; ask the "
                       "file's owner or an administrator to save it.")
                       .arg(file) +
                   nothing;
        case Step::Changed:
            return QStringLiteral("%1 was changed by another program during the save.").arg(file) +
                   nothing;
        case Step::Stale:
            return QStringLiteral("%1 was changed by another program since it was read.")
                       .arg(file) +
                   nothing;
        case Step::Open:
            return QStringLiteral("%1 could not be opened for writing: %2.").arg(file, reason) +
                   nothing;
        case Step::Read:
            return QStringLiteral("%1 could not be read to keep its other bytes: %2.")
                       .arg(file, reason) +
                   nothing;
        case Step::Sync:
            return QStringLiteral("%1 could not be written to disk: %2.").arg(file, reason) +
                   nothing;
        case Step::Publish:
            return QStringLiteral("%1 could not be replaced: %2.").arg(file, reason) + nothing;
        // Write and None take the general text below. The other two have returned above and are
        // listed so that the switch covers them without a default.
        case Step::Write:
        case Step::None:
        case Step::SyncFolder:
        case Step::KeepPrivileges:
            break;
    }
    return QStringLiteral("%1 could not be written: %2.").arg(file, reason) + nothing;
}

}  // namespace FrontLineFile
