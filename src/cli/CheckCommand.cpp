// frntline check: what a reader ignores or a save would change.
#include <sys/stat.h>

#include <algorithm>

#include "cli/CliIo.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "frontline/FileCheck.h"
#include "frontline/FileName.h"
#include "frontline/MapFile.h"
#include "frontline/TypedPath.h"

namespace Commands {

namespace {

// What is wrong with the map file beside FILE (FRNTLINE.DAT.korvane), which the map window and
// render read with it: one that cannot be read or is not valid, a picture it names that is not
// there. Nothing when there is no map file.
QStringList mapFileFindings(const QString& file) {
    const Result<std::optional<MapFile::OnDisk>> onDisk =
        MapFile::readBeside(TypedPath::absolute(file));
    if (!onDisk) {
        return {onDisk.error()};
    }
    if (!*onDisk) {
        return {};
    }
    if (!(*onDisk)->map) {
        return {(*onDisk)->map.error()};
    }
    const QString& picture = (*onDisk)->map->picture;
    struct stat info {};
    if (!picture.isEmpty() &&
        (::stat(FileName::encode(picture).constData(), &info) != 0 || !S_ISREG(info.st_mode))) {
        return {QStringLiteral("the map file names the picture %1, which is not there")
                    .arg(FrontLineFile::quotedName(picture))};
    }
    return {};
}

}  // namespace

int check(const QStringList& args) {
    const QCommandLineOption quietOption(QStringLiteral("quiet"));
    const CommandLine line(*CommandHelp::find(QStringLiteral("check")), args, {quietOption});
    if (line.stop()) {
        return *line.stop();
    }
    if (line.operands().isEmpty()) {
        return line.usageError(QStringLiteral("check takes FILE..."));
    }
    const bool quiet = line.isSet(quietOption);
    int status = 0;
    for (const QString& name : line.operands()) {
        const Result<FrontLineFile::RawArea> raw = CliIo::readArea(name);
        if (!raw) {
            if (!quiet) {
                CliIo::complain(raw.error());
            }
            status = CliIo::kUnusable;
            continue;
        }
        QStringList found = FileCheck::findings(raw->area, raw->size, quiet);
        if (name != CliIo::kStandard) {
            found << mapFileFindings(name);
        }
        if (!quiet) {
            const QString file = FrontLineFile::printableName(name);
            QString report;
            for (const QString& finding : found) {
                report += file + QStringLiteral(": ") + finding + u'\n';
            }
            report += QStringLiteral("%1: %2 finding%3\n")
                          .arg(file)
                          .arg(found.size())
                          .arg(found.size() == 1 ? QString() : QStringLiteral("s"));
            CliIo::outText(report);
        }
        if (!found.isEmpty()) {
            status = std::max(status, CliIo::kFound);
        }
    }
    return CliIo::finish(status);
}

}  // namespace Commands
