/*
 * Keeps the help of all frntline commands in one table and renders it three ways: the overview of
 * the program, the help of a single command, and the sections of a manual page. Each row holds
 * plain text cut into paragraphs and examples, so one wording serves the terminal and roff alike.
 * On the way out, terminal paragraphs go through wrapped() and manual text through roff(), while
 * examples keep their own line breaks in both. The table is built once, on first use, and not
 * changed afterwards, so the references and pointers handed out stay good until the program ends.
 * Other commands look up their own row with find() before they parse their arguments.
 */
#include "cli/CommandHelp.h"

#include <QStringList>

#include "cli/JsonLines.h"

namespace CommandHelp {

namespace {

using Kind = Block::Kind;

// Counted in QString characters with the indent included and the newline left out. Only text that
// goes through wrapped() is held to it: examples, usage lines and the command list are printed at
// whatever length they have.
constexpr int kWidth = 92;

// One run of text without line breaks, because usage() wraps it and manualSections() leaves the
// filling to roff. Some of its statements repeat facts held in code: the 16 MiB bound is the one
// CliIo::readInput states, and the list of files that commands change needs a new entry when
// another command starts writing to one of its inputs.
const char* const kProgram =
    "Looks at, checks, compares, builds and pictures front-line files (FRNTLINE.DAT) with the "
    "same reader and writer as the Korvane editor. No command changes its input files, but "
    "for the file that apply patches in place, the OURS that merge writes and the FILE that "
    "trace writes a line into. '-' "
    "stands for standard input or output; a file named '-' is reached as './-'. Every write is "
    "checked: a command whose output did not fully reach its target fails. Inputs must be "
    "regular files, or pipes on standard input, of at most 16 MiB; an argument that is not "
    "valid UTF-8 is refused. Options may be given as --option=value or --option value; -- ends "
    "the options.";

// Already ends in a newline and is appended unwrapped, as the last line of both usage() and
// help(). The manual sections do not carry it.
const QString kReportBugs =
    QStringLiteral("Report bugs as the section \"Reporting bugs\" of Korvane's README says.\n");

// Running text, free to be broken at any space. It should hold no newline: wrapped() splits at
// spaces only, so a newline would stay inside a word and make the count of the line's length
// wrong.
Block paragraph(const char* text) {
    return {Kind::Paragraph, QString::fromUtf8(text)};
}

// Text whose line breaks and leading spaces matter, so it is printed as it stands. It must come
// without a final newline, since help() and manualSections() each add one; that is why the schema
// in the build entry loses its last character. It takes a QString, not a char pointer, so that
// text computed at run time fits too.
Block example(const QString& text) {
    return {Kind::Example, text};
}

// A row gives, in this order, the name, the synopsis, the one-line summary, the description blocks
// and the exit status; the fields are filled by position, so swapping two strings still compiles.
// The order of the rows is the order in which usage() and the manual list the commands. A command
// dereferences what find() returns for its name without a test, as apply and check do, so a name
// changed here must change there as well. The exit status is kept out of the description because
// both renderers put it last, as a paragraph of its own.
const std::vector<Command>& table() {
    static const std::vector<Command> commands = {
        {"dump",
         "[--json [--compact]] FILE...",
         "the points that the target program reads",
         {paragraph("Prints what the target program reads from each FILE ('-' reads standard "
                    "input). The text form has one block per line that has points: 'line N', "
                    "then a row per point with its row number (01 to 29), grid x, grid y and "
                    "'visible' or '-'. --json prints all 20 lines as JSON, one point a line, so "
                    "that a changed point is a one-line diff; with --compact on one line. "
                    "Several files are each headed '==> FILE <=='; with --json they make one "
                    "document, {\"files\": [{\"file\": NAME, \"lines\": [...]}, ...]}, and "
                    "with --compact one document a line, {\"file\": NAME, \"lines\": [...]}, "
                    "each of which build reads. docs/frontlines.schema.json, installed in "
                    "/usr/share/frntline, is the JSON Schema of both.")},
         "Exit status 0, or 2 when a FILE cannot be read or is shorter than 12000 bytes."},
        {"check",
         "[--quiet] FILE...",
         "what a reader ignores or a save would change",
         {paragraph("Reports for each FILE ('-' reads standard input), one finding a line as "
                    "'FILE: line L, point NN (record R, offset B): ...' with the record's "
                    "bytes: a file "
                    "shorter than 12000 bytes; points stored behind a line's end record "
                    "(written, never read back); records whose ignored bytes differ from what "
                    "the writer produces; coordinates that a save from the editor would change "
                    "or cannot write; bytes after the 12000-byte record area; and, in the words "
                    "of the editor's map window, points outside the map area (X 0 to 640, Y 0 "
                    "to 320), lines of a single point, and lines that cross each other (where, "
                    "in grid units); then its map file (FILE.korvane, which the editor writes "
                    "beside it) when that cannot be read, is not valid (with its line and "
                    "column) or names a picture that is not there. Lines are "
                    "numbered 1 to 20 as the editor shows them; records (0 to 29) and bytes "
                    "from 0, as the file format does. Each file ends with its count of "
                    "findings. --quiet prints nothing.")},
         "Exit status 0 when no file has a finding, 1 when one has, 2 when one cannot be read."},
        {"diff",
         "[--bytes | --json] A B",
         "the points that differ between two files",
         {paragraph("Prints the points that differ between A and B as a reader takes them, line "
                    "by line, each line's points aligned as merge aligns them: a point put in or "
                    "taken out is an insertion or a deletion, and the points after it are not "
                    "changed for moving on. Changed and inserted points are numbered as B has "
                    "them (a changed one also as A had it, where that differs), deleted ones as "
                    "A had them:"),
          example(QStringLiteral("  line 3, point 07: (120, 40) visible -> (124, 40)\n"
                                 "  line 3, point 08: inserted (5, 5)\n"
                                 "  line 3, point 10 (point 09 before): (8, 8) -> (9, 8)\n"
                                 "  line 3, point 12: deleted (30, 2) visible")),
          paragraph("Two files that differ only in bytes a reader ignores read the same; "
                    "--bytes also lists each record whose bytes differ. --json prints the "
                    "changes as a patch for apply, one change a line: each changed point with "
                    "its old and new value (null where there is no point), then each record "
                    "whose bytes still differ once those points are written (bytes a reader "
                    "ignores, points behind a line's end), so that applying it to A gives B's "
                    "record area exactly. A and B cannot both be '-'.")},
         "Exit status 0 when they read the same (with --json: when the record areas are the "
         "same), 1 when they differ, 2 when one cannot be read."},
        {"apply",
         "PATCH FILE [OUT]",
         "apply a patch from diff --json",
         {paragraph("Applies PATCH, as diff --json prints it, to FILE, or writes the result to "
                    "OUT and leaves FILE as it is ('-' reads standard input, or writes standard "
                    "output). Like patch with a hunk whose context does not match, apply "
                    "refuses the whole patch, naming the first mismatch, when FILE does not hold "
                    "a point's or a record's old value, when the result would leave points "
                    "after a gap in a line, or when a new point cannot be written. Only what "
                    "the patch names changes; bytes after the record area stay. A patch that "
                    "contradicts itself (a point that \"points\" changes and \"records\" "
                    "reads otherwise) is refused too. FILE is saved as the editor saves it, "
                    "and only over what was read: when another program changed FILE "
                    "meanwhile, the patch is applied again to what FILE holds now. A program "
                    "that takes no lock can still write FILE between the read and the write; "
                    "when it did, its version is kept beside FILE as FILE.another-program, the "
                    "records it wrote are named, and the status is 1.")},
         "Exit status 0 (also when FILE already holds what the patch makes, and nothing is "
         "written), 1 when the patch is refused (nothing is written) or another program's "
         "version was kept beside FILE, 2 on a usage error or when a file cannot be read or "
         "written."},
        {"merge",
         "BASE OURS THEIRS [NAME]",
         "git's merge driver: a three-way merge into OURS",
         {paragraph("Merges two versions of a front-line file made from BASE, line by line, "
                    "and writes the result to OURS, as git's merge driver does (%O %A %B, and "
                    "%P as NAME for the messages):"),
          example(
              QStringLiteral("  git config merge.frntline.driver 'frntline merge %O %A %B %P'")),
          paragraph("A line changed on one side only takes that side's line whole; the same "
                    "change on both sides is taken once. A line both sides changed is merged as "
                    "a sequence of points, as a text merge takes lines: the stretches of points "
                    "each side moved, inserted, deleted, showed or hid merge when they do not "
                    "meet, and the line is written as the writer writes it. Different changes "
                    "to the same or touching stretches are a conflict: OURS keeps our line "
                    "whole, and standard error names the line, the points, and what ours, "
                    "theirs and the base hold there. The bytes after the record area follow "
                    "the rule of a line's bytes as one piece, and so does the whole file when "
                    "any of the three is not a front-line file.")},
         "Exit status 0 after a clean merge, 1 when there were conflicts (git then marks the "
         "file as conflicted) or another program that takes no lock wrote OURS meanwhile (its "
         "version is kept as OURS.another-program), 2 when a file cannot be read or written "
         "(OURS is as it was)."},
        {"textconv",
         "FILE",
         "any file as text, for git's diff",
         {paragraph("Prints FILE as text for git's textconv, and never fails on a file that "
                    "can be read: a front-line file as dump prints it, with the length and "
                    "SHA-256 of any bytes after the record area; any other file as a "
                    "hexadecimal dump (offset, 16 bytes a line, the printable characters) under "
                    "one line that says why it is not read as a front-line file, the first MiB "
                    "of a longer one with the SHA-256 of the rest. A front-line file holds the "
                    "12000-byte record area, and every record that a reader takes, with the "
                    "end record of each line, has bytes 8 to 15 all FF. The text never names "
                    "the file, since git passes it under a temporary name.")},
         "Exit status 0, or 2 when FILE cannot be opened or read."},
        {"build",
         "JSON OUT",
         "write a front-line file from dump --json's shape",
         {paragraph("Writes the front-line file OUT from JSON ('-' reads standard input; OUT "
                    "'-' writes the 12000-byte record area to standard output). JSON has this "
                    "shape, as dump --json prints it:"),
          example(QString::fromUtf8(JsonLines::kSchema).chopped(1)),
          paragraph("An existing OUT keeps its bytes from 12000 on, its owner, group, mode, "
                    "links and attributes, as the editor saves: replaced by a synced copy where "
                    "the copy can carry all of them, else written in place and put back as it "
                    "was if the write fails. OUT must not be the JSON file itself. Errors in the "
                    "JSON name its line and column.")},
         "Exit status 0, 1 when the JSON is refused (nothing is written), 2 on a usage error or "
         "when a file cannot be read or written."},
        {"render",
         "[--line N] [--background IMAGE | --no-map-file] [--scale N] [--format png|svg] "
         "([--compare OLD NEW | --compare BASE OURS THEIRS | FILE] OUT | --animate "
         "[--delay MS] FILE... (-o OUT | --frames DIR))",
         "draw the lines over the 640 x 320 map area",
         {paragraph("Draws the lines of FILE over the 640 x 320 map area (a margin of 20 pixels "
                    "around it): each line in its own colour, the map window's, labelled with "
                    "its number at its first point; segments with a visible end solid, the "
                    "others dashed. --line N draws line N only. The picture that FILE's map "
                    "file (FILE.korvane, which the editor writes beside it; NEW's for "
                    "--compare) names lies under the lines where that map file puts it, else "
                    "where the picture's world file does, else stretched over the map area; "
                    "one that cannot be read is said on standard error and left out, and "
                    "--no-map-file leaves it out. --background draws IMAGE (a picture of the "
                    "target program's map) under the lines instead: where its world file puts "
                    "it (earth.jgw beside earth.jpg, .pgw beside .png, .tfw beside .tif, else "
                    ".wld; the map window writes one when asked), else stretched over the map "
                    "area. --scale N draws N pixels a grid unit (1 to 8; 1 by default, 2 for "
                    "--compare). OUT ending in .png or .svg picks the format, or --format does; "
                    "OUT '-' writes standard output and needs --format. OUT is saved as the "
                    "editor saves, its owner, mode and links kept, or left as it was when it "
                    "cannot be written. --compare draws two versions over each other: OLD in "
                    "red under NEW in blue, each line's points aligned as merge aligns them: "
                    "each point that moved ringed and joined from its old place to its new one "
                    "by a thin black line, each point put in framed by a square and each point "
                    "taken out crossed, with a legend of the five in the top margin. With "
                    "three versions, BASE OURS THEIRS (a merge's), the base is grey under ours "
                    "in green and theirs in purple, each side's changes from the base marked "
                    "alike, and the legend says base, ours and theirs."),
          paragraph("--animate draws each FILE, in the order given, as one frame of an "
                    "animated WebP OUT (lossless, played in a loop), over the picture of the "
                    "first FILE's map file (or --background's, or none), the scenario's name "
                    "(the folder FILE lies in) in the top margin; each frame shows for "
                    "--delay MS milliseconds (1000 by default). --frames DIR writes the frames "
                    "as PNG files instead, 01.png, 02.png and on, making DIR when it is not "
                    "there. Every FILE is read before anything is written.")},
         "Exit status 0, or 2 on a usage error or when a file cannot be read or written."},
        {"trace",
         "PICTURE --line L (--between | --along) X1,Y1 X2,Y2 [--points N] FILE",
         "trace a line of FILE from a picture of the map",
         {paragraph("Traces a front from PICTURE into line L of FILE, as the map window's trace "
                    "tool does, replacing the line's points. --between: X1,Y1 lies inside one "
                    "painted region and X2,Y2 inside the other, and the boundary between them "
                    "is traced, as far as both go within the map area; colours of neither (a "
                    "river, a label) are split between them where they are thin. --along: "
                    "X1,Y1 lies on a drawn line and X2,Y2 further along it, and the line is "
                    "traced between them, along its middle, across its gaps and past lines that "
                    "cross it. Places are in map units, as the editor's grid shows them. The "
                    "picture lies where FILE's map file puts it when that map's picture is "
                    "PICTURE, else where its world file does, else stretched over the map area, "
                    "read as the map window reads it. The front becomes the line of at most N "
                    "points (2 to 29; 29 by default) that lies closest to it, each point "
                    "visible, and how close is printed (\"line 3 traced: 22 points, within 1.4 "
                    "map units\"). Only line L's records change; FILE is saved as the editor "
                    "saves it, and only over what was read.")},
         "Exit status 0; 1 when nothing is traced (a place outside the picture, both places in "
         "one region, no boundary between them, no line drawn there, a line number other than "
         "1 to 20), and nothing is written; 2 on a usage error or when a file cannot be read or "
         "written."},
    };
    // A static local is built on the first call, and only once even if several threads get here
    // together. Everyone shares this one vector, which is what lets find() return a pointer into
    // it.
    return commands;
}

// Words filled into lines of at most kWidth characters, each line indented by `indent`.
QString wrapped(const QString& text, int indent = 0) {
    // `out` collects finished lines and `line` the one being filled, without its indent. Runs of
    // spaces in the text shrink to one, since empty parts are skipped; this is also why examples
    // must not come through here.
    QString out;
    QString line;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        // The 1 is the space that would join the word to the line. With no indent and 80
        // characters in the line, a word of 11 gives 92 and still fits, while one of 12 gives 93
        // and starts a new line. The test for an empty line lets a word longer than the width
        // stand alone, too long but unbroken, instead of putting out an empty line before it.
        if (!line.isEmpty() && indent + line.size() + 1 + word.size() > kWidth) {
            out += QString(indent, u' ') + line + u'\n';
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    // The loop puts out a line only when the next word does not fit, so the last one is still
    // waiting here. Text without words gives an empty string, not a blank line.
    if (!line.isEmpty()) {
        out += QString(indent, u' ') + line + u'\n';
    }
    return out;
}

// roff for running text: backslashes, hyphens and lines that begin with a control character.
QString roff(QString text) {
    // Backslashes must go first: the second replacement puts in backslashes of its own, and in the
    // other order --json would become \-\-json and then \e-\e-json, which shows backslashes on the
    // page. The hyphens are escaped because roff may set a bare one as a typographic hyphen, and
    // an option copied from the page would then not work.
    text.replace(u'\\', QStringLiteral("\\e")).replace(u'-', QStringLiteral("\\-"));
    // Empty parts are kept, so joining the lines again gives back the same line breaks, blank
    // lines of an example included.
    QStringList lines = text.split(u'\n');
    for (QString& line : lines) {
        // At the start of a line roff takes a dot or an apostrophe as the beginning of a request,
        // and a line such as '-' reads standard input would vanish from the page. The \& prints
        // nothing but moves the character off the first place. It has to be added after the
        // backslashes were escaped, or it would itself be turned into visible text.
        if (line.startsWith(u'.') || line.startsWith(u'\'')) {
            line.prepend(QStringLiteral("\\&"));
        }
    }
    return lines.join(u'\n');
}

}  // namespace

// The same vector that find() searches, so a pointer from find() points at one of these elements.
const std::vector<Command>& commands() {
    return table();
}

// The match is exact and case-sensitive. An unknown name gives nullptr, so a name that comes from
// the user has to be tested before the result is used.
const Command* find(const QString& name) {
    for (const Command& c : table()) {
        if (name == QLatin1String(c.name)) {
            return &c;
        }
    }
    return nullptr;
}

// The program's text is wrapped, but the command list is laid out by hand in two columns, with the
// summaries starting after 39 characters.
QString usage() {
    QString out = QStringLiteral("Usage: frntline COMMAND [OPTIONS] ARGUMENTS\n\n") +
                  wrapped(QString::fromUtf8(kProgram)) + QStringLiteral("\nCommands:\n");
    for (const Command& c : table()) {
        // Both values go to arg() in one call, which fills the two places in a single pass; with
        // chained calls, a %2 inside the first value would be taken for a place to fill.
        const QString call =
            QStringLiteral("  %1 %2").arg(QLatin1String(c.name), QLatin1String(c.synopsis));
        // A call of at most 37 characters is padded to 39, which leaves at least two spaces before
        // its summary. The one for dump has 35 and gets four. From 38 on, as with render and
        // trace, the call has a line to itself and the summary goes on the next one, behind 39
        // spaces, so that the column stays straight.
        out += call.size() < 38
                   ? call.leftJustified(39) + QLatin1String(c.summary) + u'\n'
                   : call + u'\n' + QString(39, u' ') + QLatin1String(c.summary) + u'\n';
    }
    return out +
           QStringLiteral(
               "\nRun 'frntline help COMMAND' or 'frntline COMMAND --help' for one "
               "command, 'frntline --version' for the version.\n") +
           kReportBugs;
}

// The blocks follow each other without blank lines, since each ends with its own newline; a blank
// line stands only after the usage line and before the line on reporting bugs. The usage line is
// not wrapped, however long the synopsis is.
QString help(const Command& command) {
    QString out = QStringLiteral("Usage: frntline %1 %2\n\n")
                      .arg(QLatin1String(command.name), QLatin1String(command.synopsis));
    for (const Block& b : command.description) {
        if (b.kind == Kind::Paragraph) {
            out += wrapped(b.text);
        } else {
            // Unwrapped, because filling would drop the leading spaces and run the example's lines
            // together.
            out += b.text + u'\n';
        }
    }
    return out + wrapped(QString::fromUtf8(command.exitStatus)) + u'\n' + kReportBugs;
}

// Begins directly with the synopsis: the page's title line and its name section are not made here,
// so the caller has to supply them ahead of this text. All text from the table except the command
// names passes through roff(); the names are plain lower-case words and go in as they are, and a
// name with a hyphen or a backslash would need escaping too.
QString manualSections() {
    QString out = QStringLiteral(".SH SYNOPSIS\n");
    for (const Command& c : table()) {
        // .B sets only its own line in bold, so the name is bold and the synopsis on the line
        // after it is not. Without .br roff would fill all the commands into one paragraph.
        out += QStringLiteral(".B frntline %1\n%2\n.br\n")
                   .arg(QLatin1String(c.name), roff(QLatin1String(c.synopsis)));
    }
    // Written with its hyphens already escaped; passing it through roff() would escape the
    // backslashes a second time.
    out += QStringLiteral(".B frntline\n\\-\\-version | \\-\\-help\n");
    out += QStringLiteral(".SH DESCRIPTION\n") + roff(QString::fromUtf8(kProgram)) + u'\n';
    out += QStringLiteral(".SH COMMANDS\n");
    for (const Command& c : table()) {
        // .TP takes the next line, the bold name, as a tag and indents what follows under it.
        out += QStringLiteral(".TP\n.B %1\n").arg(QLatin1String(c.name));
        bool first = true;
        for (const Block& b : c.description) {
            // The first block must follow the tag directly to become its body. Each later one
            // needs .IP, which starts a new paragraph at the same indent; without it two
            // paragraphs would be filled into one. For diff this gives a paragraph, then .IP and
            // the example, then .IP and the second paragraph.
            if (!first) {
                out += QStringLiteral(".IP\n");
            }
            first = false;
            // .EX turns filling off, so the example's lines stay apart, and .EE turns it on again
            // for the text after it. The newline before .EE is needed because a request is
            // recognised only at the start of a line; if the example ended in a newline as well, a
            // blank line would show.
            out += b.kind == Kind::Paragraph
                       ? roff(b.text) + u'\n'
                       : QStringLiteral(".EX\n") + roff(b.text) + QStringLiteral("\n.EE\n");
        }
        // This .IP has no condition: every row has at least one description block, so the exit
        // status is never the first text under the tag.
        out += QStringLiteral(".IP\n") + roff(QString::fromUtf8(c.exitStatus)) + u'\n';
    }
    return out;
}

}  // namespace CommandHelp
