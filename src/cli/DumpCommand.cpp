// frntline dump: what the target program reads, as text or JSON.
#include "cli/CliIo.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/LineDump.h"

namespace Commands {

int dump(const QStringList& args) {
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption compact(QStringLiteral("compact"));
    const CommandLine line(*CommandHelp::find(QStringLiteral("dump")), args, {json, compact});
    if (line.stop()) {
        return *line.stop();
    }
    const QStringList files = line.operands();
    if (files.isEmpty() || (line.isSet(compact) && !line.isSet(json))) {
        return line.usageError(
            QStringLiteral("dump takes FILE..., and --compact only with --json"));
    }
    const auto form =
        line.isSet(compact) ? LineDump::JsonForm::Compact : LineDump::JsonForm::Indented;
    int status = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const Result<LineDump::ReadLines> lines = CliIo::readLines(files[i]);
        if (!lines) {
            CliIo::complain(lines.error());
            status = CliIo::kUnusable;
            continue;
        }
        if (files.size() > 1) {
            CliIo::outText(QStringLiteral("%1==> %2 <==\n")
                               .arg(i > 0 ? QStringLiteral("\n") : QString(),
                                    FrontLineFile::printableName(files[i])));
        }
        CliIo::outText(line.isSet(json) ? LineDump::json(*lines, form) : LineDump::text(*lines));
    }
    return CliIo::finish(status);
}

}  // namespace Commands
