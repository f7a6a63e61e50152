#include "cli/LostWrites.h"

#include <algorithm>

#include <QStringList>

#include "cli/CliIo.h"
#include "frontline/FileCheck.h"
#include "frontline/FrontLineFile.h"
#include "frontline/FrontLineFormat.h"

namespace LostWrites {

namespace {

namespace F = FrontLineFormat;

// Bytes [at, at + n) of the view, as far as it reaches; n < 0: to its end.
QByteArrayView part(QByteArrayView v, qsizetype at, qsizetype n = -1) {
    if (at >= v.size()) {
        return {};
    }
    return v.sliced(at, n < 0 ? v.size() - at : std::min(n, v.size() - at));
}

// The records of the area that differ between the two, as check names them, and the bytes
// after the area when those differ.
QStringList differing(QByteArrayView a, QByteArrayView b) {
    QStringList places;
    for (int line = 0; line < F::kLines; ++line) {
        for (int r = 0; r < F::kRecordsPerLine; ++r) {
            const qsizetype at = F::recordOffset(line, r);
            if (part(a, at, F::kRecordBytes) != part(b, at, F::kRecordBytes)) {
                places << FileCheck::recordPlace(line, r);
            }
        }
    }
    if (part(a, F::kAreaBytes) != part(b, F::kAreaBytes)) {
        places << QStringLiteral("the bytes after the record area");
    }
    return places;
}

}  // namespace

std::optional<QString> keep(const QString& file, QByteArrayView read, bool readWhole,
                            const SafeSave::Seen& seen, const QString& command) {
    if (!seen.any) {
        return std::nullopt;
    }
    // Compared as far as both reach: the command read the area, or the whole file.
    QByteArrayView before(seen.bytes);
    if (!readWhole || !seen.whole) {
        before = before.first(std::min(before.size(), read.size()));
        read = read.first(before.size());
    }
    if (before == read) {
        return std::nullopt;
    }
    // The other program's version whole: what the save saw, and after the bytes it covered the
    // file's own, which the save left as they were.
    QByteArray theirs = seen.bytes;
    if (!seen.whole) {
        const Result<QByteArray> now = CliIo::readInput(file);
        if (now && now->size() > theirs.size()) {
            theirs += now->mid(theirs.size());
        }
    }
    QString kept;
    for (int n = 1; n < 100 && kept.isEmpty(); ++n) {
        const QString name = file + QStringLiteral(".another-program") +
                             (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
        const SafeSave::Outcome saved =
            SafeSave::write(theirs, name, SafeSave::Tail::Drop, {}, SafeSave::Expected::absent());
        if (saved) {
            kept = name;
        } else if (saved.error().failedAt != SafeSave::Step::Stale) {
            break;
        }
    }
    const QString where =
        kept.isEmpty()
            ? QStringLiteral("its version could not be kept beside it")
            : QStringLiteral("its version is kept as %1").arg(FrontLineFile::quotedName(kept));
    return QStringLiteral(
               "%1 was written by another program between %2's read and its write "
               "(%3): that program takes no lock, so %2 could not wait for it; %4, and "
               "%1 holds %2's result")
        .arg(FrontLineFile::quotedName(file), command,
             differing(read, before).join(QStringLiteral("; ")), where);
}

}  // namespace LostWrites
