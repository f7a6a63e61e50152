// frntline apply: a patch from diff --json applied to a file, refused whole when the file does
// not hold what the patch expects.
#include "cli/CliIo.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/LostWrites.h"
#include "cli/PointPatch.h"
#include "frontline/FrontLineFormat.h"
#include "frontline/SafeSave.h"

namespace Commands {

int apply(const QStringList& args) {
    const CommandLine line(*CommandHelp::find(QStringLiteral("apply")), args);
    if (line.stop()) {
        return *line.stop();
    }
    const QStringList operands = line.operands();
    if (operands.size() != 2 && operands.size() != 3) {
        return line.usageError(QStringLiteral("apply takes PATCH, FILE and perhaps OUT"));
    }
    const QString& patchName = operands[0];
    const QString& file = operands[1];
    const QString target = operands.size() == 3 ? operands[2] : file;
    if (patchName == CliIo::kStandard && file == CliIo::kStandard) {
        return line.usageError(QStringLiteral("PATCH and FILE cannot both be standard input"));
    }
    if (target == CliIo::kStandard && operands.size() == 2) {
        return line.usageError(QStringLiteral("FILE '-' needs OUT"));
    }
    if (CliIo::sameFile(patchName, target) || CliIo::sameFile(patchName, file)) {
        return CliIo::fail(CliIo::kUnusable,
                           QStringLiteral("%1 is the patch itself; nothing was written")
                               .arg(FrontLineFile::quotedName(patchName)));
    }
    const Result<QByteArray> patch = CliIo::readInput(patchName);
    if (!patch) {
        return CliIo::fail(CliIo::kUnusable, patch.error());
    }
    const bool inPlace = operands.size() == 2;
    // In place, another writer may change FILE between our read and our write: the write
    // happens only over what was read, and otherwise the patch is applied again to what the
    // file holds now (it then lands, or is refused as not matching).
    for (int attempt = 1;; ++attempt) {
        // The file whole when the result goes elsewhere, since its bytes after the record area
        // go with it; in place, only the area is read and written.
        const Result<QByteArray> bytes =
            inPlace ? CliIo::readWholeArea(file) : CliIo::readInput(file);
        if (!bytes) {
            return CliIo::fail(CliIo::kUnusable, bytes.error());
        }
        if (bytes->size() < FrontLineFormat::kAreaBytes) {
            return CliIo::fail(CliIo::kUnusable,
                               FrontLineFile::shortFileMessage(file, bytes->size()));
        }
        const QString source = patchName == CliIo::kStandard
                                   ? QStringLiteral("<stdin>")
                                   : FrontLineFile::printableName(patchName);
        const Result<QByteArray> area = PointPatch::apply(*patch, source, *bytes);
        if (!area && PointPatch::alreadyHeld(*patch, *bytes)) {
            CliIo::complain(
                QStringLiteral("%1 already holds what the patch makes; nothing was written")
                    .arg(FrontLineFile::quotedName(file)));
            return CliIo::finish(0);
        }
        if (!area) {
            return CliIo::fail(CliIo::kFound,
                               area.error() + QStringLiteral("; nothing was written"));
        }
        QByteArray result = *bytes;
        result.replace(0, FrontLineFormat::kAreaBytes, *area);
        if (target == CliIo::kStandard) {
            CliIo::out(QByteArrayView(result));
            return CliIo::finish(0);
        }
        // In place the bytes after the area stay as they are; elsewhere OUT gets the file whole.
        const QByteArrayView read = QByteArrayView(*bytes).first(FrontLineFormat::kAreaBytes);
        SafeSave::Seen seen;
        const SafeSave::Outcome saved =
            inPlace ? SafeSave::write(*area, target, SafeSave::Tail::Keep, {}, read, &seen)
                    : SafeSave::write(result, target, SafeSave::Tail::Drop);
        if (!saved && saved.error().failedAt == SafeSave::Step::Stale && attempt < 20) {
            continue;
        }
        if (!saved) {
            return CliIo::fail(CliIo::kUnusable, FrontLineFile::saveMessage(saved.error(), target));
        }
        // A writer that takes no lock may have written between the read and the write.
        if (inPlace) {
            if (const std::optional<QString> lost =
                    LostWrites::keep(target, read, false, seen, QStringLiteral("apply"))) {
                return CliIo::fail(CliIo::kFound, *lost);
            }
        }
        break;
    }
    return CliIo::finish(0);
}

}  // namespace Commands
