// frntline build: a front-line file from dump --json's shape, saved as the editor saves.
#include "cli/CliIo.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/JsonLines.h"
#include "frontline/FrontLineFormat.h"

namespace Commands {

// JSON is read and parsed whole before OUT is touched, so refused input leaves OUT as it was. JSON
// that does not parse ends with 1, an unreadable input or a failed save with 2.
int build(const QStringList& args) {
    const CommandLine line(*CommandHelp::find(QStringLiteral("build")), args);
    if (line.stop()) {
        return *line.stop();
    }
    if (line.operands().size() != 2) {
        return line.usageError(QStringLiteral("build takes JSON and OUT"));
    }
    const QString input = line.operands()[0];
    const QString target = line.operands()[1];
    // Saving would replace the JSON by its own result. The test goes by device and inode, so a
    // link to the input is caught too, while an OUT that does not exist yet passes, and so does
    // '-' for either name.
    if (CliIo::sameFile(input, target)) {
        return CliIo::fail(CliIo::kUnusable,
                           QStringLiteral("%1 is the JSON input itself; nothing was written")
                               .arg(FrontLineFile::quotedName(target)));
    }
    const Result<QByteArray> json = CliIo::readInput(input);
    if (!json) {
        return CliIo::fail(CliIo::kUnusable, json.error());
    }
    const QString source =
        input == CliIo::kStandard ? QStringLiteral("<stdin>") : FrontLineFile::printableName(input);
    const Result<FrontLineTable> parsed = JsonLines::parse(*json, source);
    if (!parsed) {
        return CliIo::fail(CliIo::kFound, parsed.error() + QStringLiteral("; nothing was written"));
    }
    if (target == CliIo::kStandard) {
        // The JSON could hold only points the file can hold, so the encoding cannot fail.
        const Result<QByteArray, FrontLineFormat::UnsavablePoint> area =
            FrontLineFormat::encode(*parsed);
        // Only the record area goes out here, since standard output has no earlier bytes after it
        // to keep.
        CliIo::out(area.valueOr(QByteArray()));
        return CliIo::finish(0);
    }
    if (const Result<void> saved = FrontLineFile::save(*parsed, target); !saved) {
        return CliIo::fail(CliIo::kUnusable, saved.error());
    }
    return CliIo::finish(0);
}

}  // namespace Commands
