// frntline merge: git's merge driver for front-line files (merge.frntline.driver "frntline
// merge %O %A %B %P"): the result in OURS, each conflict on standard error, status 1 with any.
#include "cli/CliIo.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/LostWrites.h"
#include "frontline/FileMerge.h"
#include "frontline/SafeSave.h"

namespace Commands {

// Reads all three sides into memory before it writes, so a side that cannot be read leaves OURS
// alone. Conflicts do not stop the save: the merged bytes go to OURS first and the complaints
// follow.
int merge(const QStringList& args) {
    const CommandLine line(*CommandHelp::find(QStringLiteral("merge")), args);
    if (line.stop()) {
        return *line.stop();
    }
    const QStringList operands = line.operands();
    if (operands.size() != 3 && operands.size() != 4) {
        return line.usageError(QStringLiteral("merge takes BASE, OURS, THEIRS and perhaps NAME"));
    }
    // Just the three files are tested: a NAME of '-' passes, as it is used only in messages.
    if (operands.mid(0, 3).contains(CliIo::kStandard)) {
        return line.usageError(QStringLiteral("merge reads and writes files, not '-'"));
    }
    QByteArray sides[3];
    for (int i = 0; i < 3; ++i) {
        Result<QByteArray> read = CliIo::readInput(operands[i]);
        if (!read) {
            return CliIo::fail(CliIo::kUnusable,
                               read.error() + QStringLiteral("; OURS is as it was"));
        }
        sides[i] = *std::move(read);
    }
    const QString& ours = operands[1];
    // git hands a driver temporary files, so NAME is the path a user would recognise; without it
    // OURS stands in.
    const QString name = operands.size() == 4 ? FrontLineFile::printableName(operands[3])
                                              : FrontLineFile::printableName(ours);
    const FileMerge::Outcome merged = FileMerge::merge(sides[0], sides[1], sides[2]);
    bool lostWrites = false;
    // A result equal to OURS is not written, so the file is left untouched and there is no save
    // another program could have collided with.
    if (merged.merged != sides[1]) {
        SafeSave::Seen seen;
        const SafeSave::Outcome saved =
            SafeSave::write(merged.merged, ours, SafeSave::Tail::Drop, {}, {}, &seen);
        if (!saved) {
            return CliIo::fail(CliIo::kUnusable, FrontLineFile::saveMessage(saved.error(), ours));
        }
        // A writer that takes no lock may have written OURS between the read and the write.
        if (const std::optional<QString> lost =
                LostWrites::keep(ours, sides[1], true, seen, QStringLiteral("merge"))) {
            CliIo::complain(*lost);
            lostWrites = true;
        }
    }
    for (const FileMerge::Conflict& c : merged.conflicts) {
        CliIo::complain(QStringLiteral("%1: conflict: %2").arg(name, c.text()));
    }
    if (!merged.conflicts.empty()) {
        CliIo::complain(QStringLiteral("%1: %2 conflict%3; each keeps our line whole")
                            .arg(name)
                            .arg(merged.conflicts.size())
                            .arg(merged.conflicts.size() == 1 ? QString() : QStringLiteral("s")));
    }
    // A lost write counts like a conflict even when the merge had none: the non-zero status makes
    // git leave the path unmerged, so that the user looks at both versions.
    return CliIo::finish(merged.conflicts.empty() && !lostWrites ? 0 : CliIo::kFound);
}

}  // namespace Commands
