// frntline: look at, check, build and picture front-line files from the command line, with the
// same reader, writer and save as the editor.
#include <cstdio>

#include <QFile>
#include <QGuiApplication>
#include <QStringList>

#include "cli/FileCheck.h"
#include "cli/JsonLines.h"
#include "cli/LineDump.h"
#include "cli/LineRenderer.h"
#include "frontline/FrontLineFile.h"
#include "frontline/FrontLineFormat.h"

namespace {

constexpr int kFound = 1;     // check found something; build refused or could not write
constexpr int kUnusable = 2;  // a usage error, or an input that cannot be read

const char* const kUsage =
    "Usage: frntline COMMAND [OPTIONS] ARGUMENTS\n"
    "\n"
    "Looks at, checks, builds and pictures front-line files (FRNTLINE.DAT) with the same\n"
    "reader and writer as the Korvane editor. No command changes its input file.\n"
    "\n"
    "Commands:\n"
    "  dump [--json] FILE        the points that the target program reads, line by line\n"
    "  build JSON OUT            write a front-line file from the JSON shape of dump --json\n"
    "  check FILE                report what a reader ignores or a save would change\n"
    "  render [--line N] FILE OUT.png|OUT.svg\n"
    "                            draw the lines over the 640 x 320 map area\n"
    "\n"
    "Run 'frntline COMMAND --help' for one command.\n";

const char* const kDumpHelp =
    "Usage: frntline dump [--json] FILE\n"
    "\n"
    "Prints what the target program reads from FILE. The text form has one block per line\n"
    "that has points: 'line N', then a row per point with its row number (01 to 29), grid x,\n"
    "grid y and 'visible' or '-'. With --json it prints all 20 lines on one line:\n"
    "  {\"lines\":[{\"line\":1,\"points\":[{\"x\":10,\"y\":20,\"visible\":true}]},...]}\n"
    "Exit status 0, or 2 when FILE cannot be read or is shorter than 12000 bytes.\n";

const char* const kBuildHelp =
    "Usage: frntline build JSON OUT\n"
    "\n"
    "Writes the front-line file OUT from JSON, a file in the shape that 'dump --json' prints\n"
    "('-' reads standard input). Lines left out have no points. An existing OUT keeps its bytes\n"
    "from 12000 on, its owner, group, mode, links and attributes, as the editor saves: replaced\n"
    "by a synced copy where the copy can carry all of them, else written in place and put back\n"
    "as it was if the write fails.\n"
    "Refused, with nothing written: malformed JSON, a line number outside 1..20 or given twice,\n"
    "more than 29 points on a line, a point at (0, 0), and x outside -8032..8191 or y outside\n"
    "-6432..8511. Exit status 0, 1 when refused or not written, 2 on a usage error.\n";

const char* const kCheckHelp =
    "Usage: frntline check FILE\n"
    "\n"
    "Reports, one finding a line: a file shorter than 12000 bytes; points stored behind a\n"
    "line's end record (written, never read back); records whose ignored bytes differ from what\n"
    "the writer produces; coordinates that a save from the editor would change or cannot write;\n"
    "bytes after the 12000-byte record area.\n"
    "Exit status 0 when nothing was found, 1 when something was, 2 when FILE cannot be read.\n";

const char* const kRenderHelp =
    "Usage: frntline render [--line N] FILE OUT.png|OUT.svg\n"
    "\n"
    "Draws the lines of FILE over the 640 x 320 map area (one pixel a grid unit, a margin of\n"
    "20): each line in its own colour, labelled with its number at its first point; segments\n"
    "with a visible end solid, the others dashed. --line N draws line N only.\n"
    "Exit status 0, 1 when OUT cannot be written, 2 on a usage error or an unreadable FILE.\n";

void out(const QString& text) {
    std::fputs(text.toUtf8().constData(), stdout);
}

int fail(int status, const QString& message) {
    std::fprintf(stderr, "frntline: %s\n", message.toUtf8().constData());
    return status;
}

int usageError(const QString& message, const char* help) {
    std::fprintf(stderr, "frntline: %s\n\n%s", message.toUtf8().constData(), help);
    return kUnusable;
}

bool wantsHelp(const QStringList& args) {
    return args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"));
}

// The lines that a reader takes from the file, or a message.
Result<LineDump::ReadLines> readLines(const QString& path) {
    const Result<FrontLineFile::RawArea> raw = FrontLineFile::readRecordArea(path);
    if (!raw) {
        return failed(raw.error());
    }
    if (raw->area.size() < FrontLineFormat::kAreaBytes) {
        return failed(FrontLineFile::shortFileMessage(path, raw->area.size()));
    }
    return LineDump::read(raw->area);
}

int dump(QStringList args) {
    const bool json = args.removeAll(QStringLiteral("--json")) > 0;
    if (args.size() != 1 || args.first().startsWith(u'-')) {
        return usageError(QStringLiteral("dump takes one FILE"), kDumpHelp);
    }
    const Result<LineDump::ReadLines> lines = readLines(args.first());
    if (!lines) {
        return fail(kUnusable, lines.error());
    }
    out(json ? LineDump::json(*lines) : LineDump::text(*lines));
    return 0;
}

int build(const QStringList& args) {
    if (args.size() != 2) {
        return usageError(QStringLiteral("build takes JSON and OUT"), kBuildHelp);
    }
    QFile input;
    const bool fromStdin = args[0] == u"-";
    const bool opened = fromStdin ? input.open(stdin, QIODevice::ReadOnly)
                                  : (input.setFileName(args[0]), input.open(QIODevice::ReadOnly));
    if (!opened) {
        return fail(
            kUnusable,
            QStringLiteral("\"%1\" could not be read: %2").arg(args[0], input.errorString()));
    }
    const Result<FrontLineTable> parsed = JsonLines::parse(input.readAll());
    if (!parsed) {
        return fail(kFound, parsed.error() + QStringLiteral("; nothing was written"));
    }
    if (const Result<void> saved = FrontLineFile::save(*parsed, args[1]); !saved) {
        return fail(kFound, saved.error());
    }
    return 0;
}

int check(const QStringList& args) {
    if (args.size() != 1 || args.first().startsWith(u'-')) {
        return usageError(QStringLiteral("check takes one FILE"), kCheckHelp);
    }
    const Result<FrontLineFile::RawArea> raw = FrontLineFile::readRecordArea(args.first());
    if (!raw) {
        return fail(kUnusable, raw.error());
    }
    const QStringList found = FileCheck::findings(raw->area, raw->size);
    for (const QString& finding : found) {
        out(finding + u'\n');
    }
    return found.isEmpty() ? 0 : kFound;
}

int render(int argc, char** argv, QStringList args) {
    int onlyLine = 0;
    if (const qsizetype at = args.indexOf(QStringLiteral("--line")); at >= 0) {
        bool ok = false;
        onlyLine = at + 1 < args.size() ? args[at + 1].toInt(&ok) : 0;
        if (!ok || onlyLine < 1 || onlyLine > 20) {
            return usageError(QStringLiteral("--line takes a line number from 1 to 20"),
                              kRenderHelp);
        }
        args.remove(at, 2);
    }
    if (args.size() != 2) {
        return usageError(QStringLiteral("render takes FILE and OUT"), kRenderHelp);
    }
    const QString target = args[1];
    const bool asSvg = target.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive);
    if (!asSvg && !target.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) {
        return usageError(QStringLiteral("OUT must end in .png or .svg"), kRenderHelp);
    }
    const Result<LineDump::ReadLines> lines = readLines(args[0]);
    if (!lines) {
        return fail(kUnusable, lines.error());
    }
    if (asSvg) {
        QFile file(target);
        const QByteArray text = LineRenderer::svg(*lines, onlyLine).toUtf8();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(text) != text.size() || !file.flush()) {
            return fail(
                kFound,
                QStringLiteral("\"%1\" could not be written: %2").arg(target, file.errorString()));
        }
        return 0;
    }
    // Text needs Qt's font machinery; no window is ever shown.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication gui(argc, argv);
    if (!LineRenderer::png(*lines, onlyLine).save(target, "PNG")) {
        return fail(kFound, QStringLiteral("\"%1\" could not be written").arg(target));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
    }
    if (args.isEmpty()) {
        return usageError(QStringLiteral("no command given"), kUsage);
    }
    const QString command = args.takeFirst();
    if (command == u"--help" || command == u"-h" || command == u"help") {
        out(QString::fromUtf8(kUsage));
        return 0;
    }
    const struct {
        const char* name;
        const char* help;
    } commands[] = {
        {"dump", kDumpHelp}, {"build", kBuildHelp}, {"check", kCheckHelp}, {"render", kRenderHelp}};
    for (const auto& c : commands) {
        if (command == QLatin1String(c.name) && wantsHelp(args)) {
            out(QString::fromUtf8(c.help));
            return 0;
        }
    }
    if (command == u"dump") {
        return dump(args);
    }
    if (command == u"build") {
        return build(args);
    }
    if (command == u"check") {
        return check(args);
    }
    if (command == u"render") {
        return render(argc, argv, args);
    }
    return usageError(QStringLiteral("unknown command \"%1\"").arg(command), kUsage);
}
