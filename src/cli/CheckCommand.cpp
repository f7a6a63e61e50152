// frntline check: what a reader ignores or a save would change.
#include <algorithm>

#include "cli/CliIo.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/FileCheck.h"

namespace Commands {

// Each file is handled on its own: one that cannot be read is reported and the rest are still
// checked. The exit status is the worst met, so 2 outranks 1 whatever the order of the files.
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
            // A plain assignment is enough, as no status here is higher than 2.
            status = CliIo::kUnusable;
            continue;
        }
        const QStringList found = FileCheck::findings(raw->area, raw->size, quiet);
        if (!quiet) {
            const QString file = FrontLineFile::printableName(name);
            QString report;
            for (const QString& finding : found) {
                report += file + QStringLiteral(": ") + finding + u'\n';
            }
            // The count is printed for a file without findings too: "0 findings", but "1 finding".
            report += QStringLiteral("%1: %2 finding%3\n")
                          .arg(file)
                          .arg(found.size())
                          .arg(found.size() == 1 ? QString() : QStringLiteral("s"));
            CliIo::outText(report);
        }
        if (!found.isEmpty()) {
            // The maximum keeps the 2 of an earlier unreadable file, which a plain assignment
            // would lower to 1.
            status = std::max(status, CliIo::kFound);
        }
    }
    return CliIo::finish(status);
}

}  // namespace Commands
