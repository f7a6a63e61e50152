// frntline diff: the points that differ between two files, as a reader takes them.
#include "cli/CliIo.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/LineDiff.h"
#include "cli/PointPatch.h"

namespace Commands {

// Checks the whole command line before reading either file. The status passed on is 0 when nothing
// differs, CliIo::kFound when something does and CliIo::kUnusable when A or B cannot be read.
int diff(const QStringList& args) {
    const QCommandLineOption bytes(QStringLiteral("bytes"));
    const QCommandLineOption json(QStringLiteral("json"));
    const CommandLine line(*CommandHelp::find(QStringLiteral("diff")), args, {bytes, json});
    if (line.stop()) {
        return *line.stop();
    }
    const QStringList files = line.operands();
    if (files.size() != 2) {
        return line.usageError(QStringLiteral("diff takes A and B"));
    }
    // Standard input can be consumed only once, so the second read would find nothing left for B.
    if (files[0] == CliIo::kStandard && files[1] == CliIo::kStandard) {
        return line.usageError(QStringLiteral("A and B cannot both be standard input"));
    }
    if (line.isSet(bytes) && line.isSet(json)) {
        return line.usageError(
            QStringLiteral("--bytes is for the text form; --json always lists the records whose "
                           "bytes differ"));
    }
    // Both areas are read before anything is compared or printed, so a failure on B leaves no
    // partial result on the output.
    QByteArray areas[2];
    for (int i = 0; i < 2; ++i) {
        Result<QByteArray> area = CliIo::readWholeArea(files[i]);
        if (!area) {
            return CliIo::fail(CliIo::kUnusable, area.error());
        }
        areas[i] = *std::move(area);
    }
    if (line.isSet(json)) {
        const PointPatch::Made patch = PointPatch::make(areas[0], areas[1]);
        CliIo::out(QByteArrayView(patch.json));
        return CliIo::finish(patch.empty ? 0 : CliIo::kFound);
    }
    const QStringList found = LineDiff::differences(areas[0], areas[1], line.isSet(bytes));
    // join() puts breaks only between the texts, so the last one gets its own here; without
    // differences the text stays empty instead of being a lone line break.
    CliIo::outText(found.isEmpty() ? QString() : found.join(u'\n') + u'\n');
    return CliIo::finish(found.isEmpty() ? 0 : CliIo::kFound);
}

}  // namespace Commands
