// frntline: look at, check, compare, build and picture front-line files from the command line,
// with the same reader, writer and save as the editor.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QSaveFile>
#include <QStringList>

#include "cli/FileCheck.h"
#include "cli/JsonLines.h"
#include "cli/LineDiff.h"
#include "cli/LineDump.h"
#include "cli/LineRenderer.h"
#include "frontline/FrontLineFile.h"
#include "frontline/FrontLineFormat.h"

namespace {

constexpr int kFound = 1;     // check found something, diff a difference, build refused its JSON
constexpr int kUnusable = 2;  // a usage error, or a file that cannot be read or written

// No input of ours is anywhere near this; a bound keeps a wrong one from filling the memory.
constexpr qint64 kMaxInput = 16 << 20;

const QString kStandard = QStringLiteral("-");

const char* const kVersion = "frntline " KORVANE_VERSION "\n";

const char* const kUsage =
    "Usage: frntline COMMAND [OPTIONS] ARGUMENTS\n"
    "\n"
    "Looks at, checks, compares, builds and pictures front-line files (FRNTLINE.DAT) with the\n"
    "same reader and writer as the Korvane editor. No command changes its input files. '-'\n"
    "stands for standard input or output; a file named '-' is reached as './-'.\n"
    "\n"
    "Commands:\n"
    "  dump [--json [--compact]] FILE...    the points that the target program reads\n"
    "  check [--quiet] FILE...              what a reader ignores or a save would change\n"
    "  diff [--bytes] A B                   the points that differ between two files\n"
    "  build JSON OUT                       write a front-line file from dump --json's shape\n"
    "  render [--line N] [--background IMAGE] [--format png|svg] FILE OUT\n"
    "                                       draw the lines over the 640 x 320 map area\n"
    "\n"
    "Run 'frntline COMMAND --help' for one command, 'frntline --version' for the version.\n";

const char* const kDumpHelp =
    "Usage: frntline dump [--json [--compact]] FILE...\n"
    "\n"
    "Prints what the target program reads from each FILE ('-' reads standard input). The text\n"
    "form has one block per line that has points: 'line N', then a row per point with its row\n"
    "number (01 to 29), grid x, grid y and 'visible' or '-'. --json prints all 20 lines as\n"
    "JSON, one point a line, so that a changed point is a one-line diff; with --compact on one\n"
    "line. Several files are each headed '==> FILE <=='.\n"
    "Exit status 0, or 2 when a FILE cannot be read or is shorter than 12000 bytes.\n";

const char* const kCheckHelp =
    "Usage: frntline check [--quiet] FILE...\n"
    "\n"
    "Reports for each FILE ('-' reads standard input), one finding a line as 'FILE: line L,\n"
    "record R (offset B): ...' with the record's bytes: a file shorter than 12000 bytes; points\n"
    "stored behind a line's end record (written, never read back); records whose ignored bytes\n"
    "differ from what the writer produces; coordinates that a save from the editor would change\n"
    "or cannot write; bytes after the 12000-byte record area. Lines are numbered 1 to 20 as the\n"
    "editor shows them; records (0 to 29) and bytes from 0, as the file format does. Each file\n"
    "ends with its count of findings. --quiet prints nothing.\n"
    "Exit status 0 when no file has a finding, 1 when one has, 2 when one cannot be read.\n";

const char* const kDiffHelp =
    "Usage: frntline diff [--bytes] A B\n"
    "\n"
    "Prints the points that differ between A and B as a reader takes them, line by line:\n"
    "  line 3, point 07: (120, 40) visible -> (124, 40)\n"
    "  line 3, point 08: added (5, 5)\n"
    "Two files that differ only in bytes a reader ignores read the same; --bytes also lists\n"
    "each record whose bytes differ. Exit status 0 when they read the same, 1 when they\n"
    "differ, 2 when one cannot be read.\n";

const char* const kBuildHelpStart =
    "Usage: frntline build JSON OUT\n"
    "\n"
    "Writes the front-line file OUT from JSON ('-' reads standard input; OUT '-' writes the\n"
    "12000-byte record area to standard output). JSON has this shape, as dump --json prints it:\n";
const char* const kBuildHelpEnd =
    "An existing OUT keeps its bytes from 12000 on, its owner, group, mode, links and\n"
    "attributes, as the editor saves: replaced by a synced copy where the copy can carry all of\n"
    "them, else written in place and put back as it was if the write fails. OUT must not be the\n"
    "JSON file itself. Errors in the JSON name its line and column.\n"
    "Exit status 0, 1 when the JSON is refused (nothing is written), 2 on a usage error or when\n"
    "a file cannot be read or written.\n";

QByteArray buildHelp() {
    return QByteArray(kBuildHelpStart) + JsonLines::kSchema + kBuildHelpEnd;
}

const char* const kRenderHelp =
    "Usage: frntline render [--line N] [--background IMAGE] [--format png|svg] FILE OUT\n"
    "\n"
    "Draws the lines of FILE over the 640 x 320 map area (one pixel a grid unit, a margin of\n"
    "20): each line in its own colour, labelled with its number at its first point; segments\n"
    "with a visible end solid, the others dashed. --line N draws line N only; --background\n"
    "draws IMAGE (a picture of the target program's map) scaled to the map area. OUT ending\n"
    "in .png or .svg picks the format, or --format does; OUT '-' writes standard output and\n"
    "needs --format. OUT is replaced whole, or left as it was when it cannot be written.\n"
    "Exit status 0, or 2 on a usage error or when a file cannot be read or written.\n";

// A name in double quotes, as every message shows it: a name holding a line break cannot forge
// a line of output.
QString shown(const QString& name) {
    return FrontLineFile::quotedName(name);
}

void complain(const QString& message) {
    const QByteArray line = QByteArrayLiteral("frntline: ") + message.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
}

int fail(int status, const QString& message) {
    complain(message);
    return status;
}

int usageError(const QString& message, const QByteArray& help) {
    complain(message);
    std::fprintf(stderr, "\n%s", help.constData());
    return kUnusable;
}

QString reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Standard output, written without a buffer so that every write is checked where it happens;
// the first failure is kept, and the command then ends with status 2.
int g_outputError = 0;

void out(QByteArrayView bytes) {
    while (!bytes.isEmpty() && g_outputError == 0) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), size_t(bytes.size()));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            g_outputError = n < 0 ? errno : EIO;
            return;
        }
        bytes = bytes.sliced(n);
    }
}

void outText(const QString& text) {
    out(QByteArrayView(text.toUtf8()));
}

// Every command ends here: its status stands only if all of its output reached its target.
int finish(int status) {
    if (g_outputError == 0 && ::close(STDOUT_FILENO) != 0 && errno != EBADF) {
        g_outputError = errno;
    }
    if (g_outputError != 0) {
        return fail(
            kUnusable,
            QStringLiteral("standard output could not be written: %1").arg(reason(g_outputError)));
    }
    return status;
}

// Reads at most `limit` bytes from an open descriptor; more is an error.
Result<QByteArray> readAll(int fd, const QString& what, qint64 limit) {
    QByteArray data;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return failed(QStringLiteral("%1 could not be read: %2").arg(what, reason(errno)));
        }
        if (n == 0) {
            return data;
        }
        if (data.size() + n > limit) {
            return failed(QStringLiteral("%1 holds more than %2 MiB, more than any front-line "
                                         "input; nothing was read")
                              .arg(what)
                              .arg(limit >> 20));
        }
        data.append(buffer, n);
    }
}

// Standard input, when it is a file or a pipe: a device is refused, as a closed one is.
Result<QByteArray> readStandardInput() {
    struct stat info {};
    if (::fstat(STDIN_FILENO, &info) != 0) {
        return failed(QStringLiteral("standard input could not be read: %1").arg(reason(errno)));
    }
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) || S_ISDIR(info.st_mode)) {
        return failed(QStringLiteral("standard input is a device, not a file or a pipe"));
    }
    return readAll(STDIN_FILENO, QStringLiteral("standard input"), kMaxInput);
}

// A whole input file, regular and within the bound, opened without waiting on a FIFO.
Result<QByteArray> readInputFile(const QString& name) {
    if (name == kStandard) {
        return readStandardInput();
    }
    const int fd =
        ::open(QFile::encodeName(name).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return failed(QStringLiteral("%1 could not be opened: %2").arg(shown(name), reason(errno)));
    }
    struct stat info {};
    Result<QByteArray> data = failed(QString());
    if (::fstat(fd, &info) != 0) {
        data = failed(QStringLiteral("%1 could not be read: %2").arg(shown(name), reason(errno)));
    } else if (!S_ISREG(info.st_mode)) {
        data = failed(QStringLiteral("%1 is not a regular file (a directory, a device or a "
                                     "pipe), so it was not read")
                          .arg(shown(name)));
    } else {
        data = readAll(fd, shown(name), kMaxInput);
    }
    ::close(fd);
    return data;
}

// The record area of a front-line file, or of standard input.
Result<FrontLineFile::RawArea> readArea(const QString& name) {
    if (name != kStandard) {
        return FrontLineFile::readRecordArea(name);
    }
    Result<QByteArray> all = readStandardInput();
    if (!all) {
        return failed(all.error());
    }
    return FrontLineFile::RawArea{all->left(FrontLineFormat::kAreaBytes), all->size()};
}

// The whole record area; a shorter file is refused, as the editor refuses it.
Result<QByteArray> readWholeArea(const QString& name) {
    Result<FrontLineFile::RawArea> raw = readArea(name);
    if (!raw) {
        return failed(raw.error());
    }
    if (raw->area.size() < FrontLineFormat::kAreaBytes) {
        return failed(FrontLineFile::shortFileMessage(name, raw->area.size()));
    }
    return std::move(*raw).area;
}

Result<LineDump::ReadLines> readLines(const QString& name) {
    const Result<QByteArray> area = readWholeArea(name);
    if (!area) {
        return failed(area.error());
    }
    return LineDump::read(*area);
}

// Whether two names lead to the same file (both exist, and have one device and inode).
bool sameFile(const QString& a, const QString& b) {
    if (a == kStandard || b == kStandard) {
        return false;
    }
    struct stat first {};
    struct stat second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Replaces a whole output file, or leaves it as it was: a temporary file beside it, renamed over
// it only when complete. Anything there that is not a regular file is left alone.
Result<void> writeWholeFile(const QString& name, const QByteArray& bytes) {
    struct stat info {};
    if (::stat(QFile::encodeName(name).constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        return failed(
            QStringLiteral("%1 is not a regular file, so it was not written").arg(shown(name)));
    }
    QSaveFile file(name);
    // Unbuffered, so that a short write shows at once: Qt 6.4 does not report a buffered write
    // that fails inside commit().
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return failed(
            QStringLiteral("%1 could not be written: %2").arg(shown(name), file.errorString()));
    }
    errno = 0;
    if (file.write(bytes) != bytes.size()) {
        const QString why = errno != 0 ? reason(errno) : file.errorString();
        file.cancelWriting();
        return failed(QStringLiteral("%1 could not be written: %2").arg(shown(name), why));
    }
    if (!file.commit()) {
        return failed(
            QStringLiteral("%1 could not be written: %2").arg(shown(name), file.errorString()));
    }
    return {};
}

// Options of a command: flags, and values that follow their option. What is left are the
// operands; an unknown option is an error.
struct Options {
    QStringList operands;
    QStringList flags;
    QMap<QString, QString> values;
    QString error;
};

Options options(const QStringList& args, const QStringList& flags, const QStringList& valued) {
    Options o;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == kStandard || !a.startsWith(u'-')) {
            o.operands << a;
        } else if (flags.contains(a)) {
            o.flags << a;
        } else if (valued.contains(a) && i + 1 < args.size()) {
            o.values[a] = args[++i];
        } else if (valued.contains(a)) {
            o.error = QStringLiteral("%1 needs a value").arg(a);
        } else {
            o.error = QStringLiteral("unknown option %1").arg(shown(a));
        }
    }
    return o;
}

int dump(const QStringList& args) {
    const Options o = options(args, {QStringLiteral("--json"), QStringLiteral("--compact")}, {});
    const bool json = o.flags.contains(QStringLiteral("--json"));
    const bool compact = o.flags.contains(QStringLiteral("--compact"));
    if (!o.error.isEmpty() || o.operands.isEmpty() || (compact && !json)) {
        return usageError(o.error.isEmpty() ? QStringLiteral("dump takes FILE..., and --compact "
                                                             "only with --json")
                                            : o.error,
                          kDumpHelp);
    }
    int status = 0;
    for (qsizetype i = 0; i < o.operands.size(); ++i) {
        const QString& name = o.operands[i];
        const Result<LineDump::ReadLines> lines = readLines(name);
        if (!lines) {
            complain(lines.error());
            status = kUnusable;
            continue;
        }
        if (o.operands.size() > 1) {
            outText(QStringLiteral("%1==> %2 <==\n")
                        .arg(i > 0 ? QStringLiteral("\n") : QString(),
                             FrontLineFile::printableName(name)));
        }
        outText(json ? LineDump::json(*lines, compact ? LineDump::JsonForm::Compact
                                                      : LineDump::JsonForm::Indented)
                     : LineDump::text(*lines));
    }
    return finish(status);
}

int check(const QStringList& args) {
    const Options o = options(args, {QStringLiteral("--quiet")}, {});
    if (!o.error.isEmpty() || o.operands.isEmpty()) {
        return usageError(o.error.isEmpty() ? QStringLiteral("check takes FILE...") : o.error,
                          kCheckHelp);
    }
    const bool quiet = o.flags.contains(QStringLiteral("--quiet"));
    int status = 0;
    for (const QString& name : o.operands) {
        const Result<FrontLineFile::RawArea> raw = readArea(name);
        if (!raw) {
            if (!quiet) {
                complain(raw.error());
            }
            status = kUnusable;
            continue;
        }
        const QStringList found = FileCheck::findings(raw->area, raw->size);
        if (!quiet) {
            QString report;
            for (const QString& finding : found) {
                report +=
                    FrontLineFile::printableName(name) + QStringLiteral(": ") + finding + u'\n';
            }
            report += QStringLiteral("%1: %2 finding%3\n")
                          .arg(FrontLineFile::printableName(name))
                          .arg(found.size())
                          .arg(found.size() == 1 ? QString() : QStringLiteral("s"));
            outText(report);
        }
        if (!found.isEmpty()) {
            status = std::max(status, kFound);
        }
    }
    return finish(status);
}

int diff(const QStringList& args) {
    const Options o = options(args, {QStringLiteral("--bytes")}, {});
    if (!o.error.isEmpty() || o.operands.size() != 2) {
        return usageError(o.error.isEmpty() ? QStringLiteral("diff takes A and B") : o.error,
                          kDiffHelp);
    }
    QByteArray areas[2];
    for (int i = 0; i < 2; ++i) {
        Result<QByteArray> area = readWholeArea(o.operands[i]);
        if (!area) {
            return fail(kUnusable, area.error());
        }
        areas[i] = *std::move(area);
    }
    const QStringList found =
        LineDiff::differences(areas[0], areas[1], o.flags.contains(QStringLiteral("--bytes")));
    outText(found.isEmpty() ? QString() : found.join(u'\n') + u'\n');
    return finish(found.isEmpty() ? 0 : kFound);
}

int build(const QStringList& args) {
    const Options o = options(args, {}, {});
    if (!o.error.isEmpty() || o.operands.size() != 2) {
        return usageError(o.error.isEmpty() ? QStringLiteral("build takes JSON and OUT") : o.error,
                          buildHelp());
    }
    const QString& input = o.operands[0];
    const QString& target = o.operands[1];
    if (sameFile(input, target)) {
        return fail(kUnusable, QStringLiteral("%1 is the JSON input itself; nothing was "
                                              "written")
                                   .arg(shown(target)));
    }
    const Result<QByteArray> json = readInputFile(input);
    if (!json) {
        return fail(kUnusable, json.error());
    }
    const QString source =
        input == kStandard ? QStringLiteral("<stdin>") : FrontLineFile::printableName(input);
    const Result<FrontLineTable> parsed = JsonLines::parse(*json, source);
    if (!parsed) {
        return fail(kFound, parsed.error() + QStringLiteral("; nothing was written"));
    }
    if (target == kStandard) {
        // The JSON could hold only points the file can hold, so the encoding cannot fail.
        const Result<QByteArray, FrontLineFormat::UnsavablePoint> area =
            FrontLineFormat::encode(*parsed);
        out(area.valueOr(QByteArray()));
        return finish(0);
    }
    if (const Result<void> saved = FrontLineFile::save(*parsed, target); !saved) {
        return fail(kUnusable, saved.error());
    }
    return finish(0);
}

int render(int argc, char** argv, const QStringList& args) {
    const QString lineOption = QStringLiteral("--line");
    const QString backgroundOption = QStringLiteral("--background");
    const QString formatOption = QStringLiteral("--format");
    const Options o = options(args, {}, {lineOption, backgroundOption, formatOption});
    if (!o.error.isEmpty() || o.operands.size() != 2) {
        return usageError(o.error.isEmpty() ? QStringLiteral("render takes FILE and OUT") : o.error,
                          kRenderHelp);
    }
    int onlyLine = 0;
    if (o.values.contains(lineOption)) {
        bool ok = false;
        onlyLine = o.values[lineOption].toInt(&ok);
        if (!ok || onlyLine < 1 || onlyLine > 20) {
            return usageError(QStringLiteral("--line takes a line number from 1 to 20"),
                              kRenderHelp);
        }
    }
    const QString& file = o.operands[0];
    const QString& target = o.operands[1];
    QString format = o.values.value(formatOption).toLower();
    if (format.isEmpty() && target != kStandard) {
        format = target.section(u'.', -1).toLower();
    }
    if (format != u"png" && format != u"svg") {
        return usageError(QStringLiteral("OUT must end in .png or .svg, or --format must say "
                                         "png or svg"),
                          kRenderHelp);
    }
    const QString background = o.values.value(backgroundOption);
    for (const QString& input : {file, background}) {
        if (!input.isEmpty() && sameFile(input, target)) {
            return fail(kUnusable, QStringLiteral("%1 is an input of the picture; nothing was "
                                                  "written")
                                       .arg(shown(target)));
        }
    }
    const Result<LineDump::ReadLines> lines = readLines(file);
    if (!lines) {
        return fail(kUnusable, lines.error());
    }
    // Text and pictures need Qt's font and image machinery; no window is ever shown.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication gui(argc, argv);
    QImage picture;
    if (!background.isEmpty()) {
        const Result<QByteArray> bytes = readInputFile(background);
        if (!bytes) {
            return fail(kUnusable, bytes.error());
        }
        picture = QImage::fromData(*bytes);
        if (picture.isNull()) {
            return fail(
                kUnusable,
                QStringLiteral("%1 is not a picture that can be read").arg(shown(background)));
        }
    }
    QByteArray bytes;
    if (format == u"svg") {
        bytes = LineRenderer::svg(*lines, onlyLine, picture).toUtf8();
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        LineRenderer::png(*lines, onlyLine, picture).save(&buffer, "PNG");
    }
    if (target == kStandard) {
        out(QByteArrayView(bytes));
        return finish(0);
    }
    if (const Result<void> written = writeWholeFile(target, bytes); !written) {
        return fail(kUnusable, written.error());
    }
    return finish(0);
}

// A name that does not come back from Qt as the same bytes would open another file.
QString escapedName(const QByteArray& raw) {
    QString shown;
    for (const char c : raw) {
        const auto byte = static_cast<unsigned char>(c);
        shown += byte >= 0x20 && byte < 0x7f
                     ? QString(QLatin1Char(c))
                     : QStringLiteral("\\x%1").arg(byte, 2, 16, QChar(u'0'));
    }
    return shown;
}

}  // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        const QString name = QFile::decodeName(raw);
        if (QFile::encodeName(name) != raw) {
            return fail(kUnusable,
                        QStringLiteral("the argument \"%1\" is not valid UTF-8, and a file of that "
                                       "name cannot be opened without the risk of opening "
                                       "another; rename it, or reach it through a link whose "
                                       "name is UTF-8")
                            .arg(escapedName(raw)));
        }
        args << name;
    }
    if (args.isEmpty()) {
        return usageError(QStringLiteral("no command given"), kUsage);
    }
    const QString command = args.takeFirst();
    if (command == u"--version" || command == u"-V") {
        out(QByteArrayView(kVersion));
        return finish(0);
    }
    if (command == u"--help" || command == u"-h" || command == u"help") {
        out(QByteArray(kUsage) + '\n' + kVersion);
        return finish(0);
    }
    const struct {
        const char* name;
        QByteArray help;
        std::function<int()> run;
    } commands[] = {
        {"dump", kDumpHelp, [&] { return dump(args); }},
        {"check", kCheckHelp, [&] { return check(args); }},
        {"diff", kDiffHelp, [&] { return diff(args); }},
        {"build", buildHelp(), [&] { return build(args); }},
        {"render", kRenderHelp, [&] { return render(argc, argv, args); }},
    };
    for (const auto& c : commands) {
        if (command != QLatin1String(c.name)) {
            continue;
        }
        if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
            out(c.help + '\n' + kVersion);
            return finish(0);
        }
        // Every input is bounded so that this cannot happen; should the system still refuse
        // memory, the command ends with a message, not with an abort.
        try {
            return c.run();
        } catch (const std::bad_alloc&) {
            return fail(kUnusable, QStringLiteral("out of memory; nothing was written"));
        }
    }
    return usageError(QStringLiteral("unknown command %1").arg(shown(command)), kUsage);
}
