// frntline dump: what the target program reads, as text or JSON.
#include "cli/CliIo.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "frontline/JsonValue.h"
#include "frontline/LineDump.h"

namespace Commands {

namespace {

// Several files as one JSON document, {"files": [{"file": NAME, "lines": [...]}, ...]}, or one
// document a line, each {"file": NAME, "lines": [...]}; a file that cannot be read is left out
// and said on standard error.
int severalAsJson(const QStringList& files, LineDump::JsonForm form) {
    const bool compact = form == LineDump::JsonForm::Compact;
    int status = 0;
    bool first = true;
    if (!compact) {
        CliIo::outText(QStringLiteral("{\n\"files\": [\n"));
    }
    for (const QString& file : files) {
        const Result<LineDump::ReadLines> lines = CliIo::readLines(file);
        if (!lines) {
            CliIo::complain(lines.error());
            status = CliIo::kUnusable;
            continue;
        }
        const QString name = Json::quoted(file);
        QString document = LineDump::json(*lines, form);
        document.insert(1, compact ? QStringLiteral("\"file\":%1,").arg(name)
                                   : QStringLiteral("\n  \"file\": %1,").arg(name));
        if (!compact) {
            document.chop(1);  // the line break: a comma or the end follows
            document.prepend(first ? QString() : QStringLiteral(",\n"));
        }
        CliIo::outText(document);
        first = false;
    }
    if (!compact) {
        CliIo::outText(QStringLiteral("%1]}\n").arg(first ? QString() : QStringLiteral("\n")));
    }
    return CliIo::finish(status);
}

}  // namespace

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
    if (line.isSet(json) && files.size() > 1) {
        return severalAsJson(files, form);
    }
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
