#pragma once

#include <sys/types.h>

#include <functional>

#include <QByteArrayView>
#include <QString>

#include "frontline/Result.h"
#include "frontline/SaveFailure.h"

// Puts new bytes into a file on disk so that the file stays the user's file: a failed save
// leaves it byte for byte as it was, and a good one changes nothing but those bytes.
//
// The name is looked up once: its folder is opened, and every later step works relative to that
// folder, so that a folder swapped meanwhile cannot move the save elsewhere. A symbolic link is
// followed only where nobody else could have planted it. Saves of one file by this program (the
// editor and frntline alike) take turns: each holds a lock on the file while it runs.
//
// The target decides how:
// - a missing file is written as an unnamed temporary file beside it, synced, linked into
//   place and the folder synced;
// - an existing file that a copy can stand in for without a trace (one link, an owner, group,
//   mode, extended attributes and flags that the copy can carry, a folder that lets us rename,
//   and no other program holding it open for writing) is replaced the same way, a kept tail
//   copied in bounded chunks, holes kept; a file that changes meanwhile is not replaced;
// - every other existing file is written in place: the old bytes that the write covers are kept
//   in memory and written back if the new ones cannot be written and synced, and a set-user-ID
//   or set-group-ID bit or a file capability that the write clears is put back.
namespace SafeSave {

// Whether the bytes of the file after those written stay (a front-line file's tail), or the
// file ends where the bytes end (a picture).
enum class Tail { Keep, Drop };

// Hears, after every write that added to them, how many of the bytes have reached the file.
using Written = std::function<void(qint64)>;

// What the writer expects to find at the name, checked under the lock: anything; no file at all
// (there was none when the user was asked); or a file that starts with the bytes the writer read
// (an empty start: any file, but one). Bytes given as they are mean the last: what was read.
struct Expected {
    enum class Kind { Anything, Absent, StartsWith };
    Kind kind = Kind::Anything;
    QByteArray start;

    Expected() = default;
    // What was read of the file; nothing read means anything.
    Expected(QByteArrayView read)  // NOLINT(google-explicit-constructor): as callers pass it
        : kind(read.isEmpty() ? Kind::Anything : Kind::StartsWith), start(read.toByteArray()) {}
    static Expected absent() {
        Expected e;
        e.kind = Kind::Absent;
        return e;
    }
    static Expected startingWith(QByteArrayView read) {
        Expected e(read);
        e.kind = Kind::StartsWith;
        return e;
    }
};

using Outcome = Result<void, Failure>;

// Writes `bytes` at the start of the file named by `path`. With Tail::Keep the file's length and
// every byte after `bytes` stay, and a shorter file grows; with Tail::Drop the file holds
// `bytes` and nothing else. What the name stands for must be what `expected` says, checked under
// the lock, or nothing is written (Step::Stale): another writer changed, made or removed the
// file meanwhile.
// What the file held just before the save's bytes took its place, for a writer to compare with
// what it read: a program that takes no lock may have written between that read and the write,
// and only the comparison can tell. After a replace by rename, the whole replaced file read
// again through the descriptor still open on it (with whatever was written into it until then),
// up to kMostSeen bytes; after a write in place, the bytes the write covered, as read just
// before it. Nothing for a file that was made.
struct Seen {
    static constexpr qint64 kMostSeen = 64 << 20;
    bool any = false;
    bool whole = false;  // the whole file, not only the bytes covered
    QByteArray bytes;
};

Outcome write(QByteArrayView bytes, const QString& path, Tail tail, const Written& written = {},
              const Expected& expected = {}, Seen* seen = nullptr);

}  // namespace SafeSave
