// frntline as a Unix tool: exit statuses that tell the truth about writes, inputs that cannot
// block it or fill its memory, '-' in every place, names taken byte for byte, many files at a
// time, diff, and git showing front-line files as text.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "TestPictures.h"
#include "TestSupport.h"
#include "frontline/FrontLineFormat.h"

namespace {

using Outcome = FrntlineRun;

// A new fixture object is made for each test, so every test starts in an empty folder of its own,
// which QTemporaryDir removes afterwards. Names handed to the helpers are relative to that folder,
// and run() gives frntline the same folder, so "a.dat" means one file on both sides.
class FrntlineTool : public ::testing::Test {
  protected:
    QTemporaryDir temp;

    QString path(const QString& name) const { return temp.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) { writeFile(path(name), bytes); }
    QByteArray read(const QString& name) const { return readFile(path(name)); }
    QStringList entries() const { return entriesOf(temp.path()); }

    // Runs frntline in the folder.
    Outcome run(const QStringList& args, RunSetup setup = {}) const {
        // The setup is a copy, so this assignment leaves the caller's case table as it was. A
        // folder set by the caller is replaced.
        setup.folder = temp.path();
        return runFrntline(args, setup);
    }
};

FrontLineTable sample() {
    FrontLineTable t;
    t.at(0, 0) = {10, 20, 1};
    t.at(0, 1) = {-5, 300, 0};
    t.at(2, 0) = {640, 320, 1};
    return t;
}

QByteArray area(const FrontLineTable& t) {
    return encoded(t);
}

// The sample with nothing to find: every point on the map, every line of two points or more.
FrontLineTable clean() {
    FrontLineTable t = sample();
    t.at(0, 1) = {5, 300, 0};
    t.at(2, 1) = {600, 300, 1};
    return t;
}

const char kJson[] = R"({"lines": [{"line": 1, "points": [{"x": 10, "y": 20, "visible": true},)"
                     R"( {"x": -5, "y": 300, "visible": false}]}, {"line": 3, "points": [)"
                     R"({"x": 640, "y": 320, "visible": true}]}]})";

}  // namespace

TEST_F(FrntlineTool, EachCommandLineEndsAsItShould) {
    write("a.dat", area(sample()));
    write("clean.dat", area(clean()));
    write("in.json", kJson);
    write("old.png", "an old picture");
    write("old.svg", "an old drawing");
    write("-", area(FrontLineTable{}));  // a file really named "-"
    // Nothing ever opens the other end of this FIFO, so a plain blocking open by frntline would
    // wait for good. The cases that name it show that the tool refuses it instead.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);

    // The setup values are, in order, the file for standard input, whether standard input is
    // closed, the file for standard output and the largest file size in bytes. {{}, false,
    // "out.json", 100} therefore sends the dump to out.json and lets it write 100 bytes.
    const struct {
        const char* what;
        QStringList args;
        RunSetup setup;
        int status;
        const char* err;  // a part of standard error; empty: nothing at all
        // An empty function means the case has no further check. The lambdas capture by reference,
        // so they read the folder as it is when they are called, after the run.
        std::function<void(const Outcome&)> also;
    } cases[] = {
        {"a dump that cannot reach its file",
         {"dump", "--json", "a.dat"},
         {{}, false, "out.json", 100},
         2,
         "standard output could not be written: File too large",
         {}},
        {"a PNG over the file-size limit",
         {"render", "a.dat", "old.png"},
         {{}, false, {}, 500},
         2,
         "\"old.png\" could not be written",
         [&](const Outcome&) { EXPECT_EQ(read("old.png"), "an old picture"); }},
        {"an SVG over the file-size limit",
         {"render", "a.dat", "old.svg"},
         {{}, false, {}, 100},
         2,
         "\"old.svg\" could not be written",
         [&](const Outcome&) { EXPECT_EQ(read("old.svg"), "an old drawing"); }},
        {"JSON from a FIFO", {"build", "fifo", "b.dat"}, {}, 2, "is not a regular file", {}},
        {"JSON from /dev/zero",
         {"build", "/dev/zero", "b.dat"},
         {},
         2,
         "is not a regular file",
         {}},
        {"a closed standard input",
         {"build", "-", "b.dat"},
         {{}, true, {}, RLIM_INFINITY},
         2,
         "standard input could not be read",
         {}},
        {"a render into a FIFO",
         {"render", "a.dat", "fifo", "--format", "svg"},
         {},
         2,
         "\"fifo\" is not a regular file",
         {}},
        {"the JSON as its own output",
         {"build", "in.json", "in.json"},
         {},
         2,
         "is the JSON input itself",
         [&](const Outcome&) { EXPECT_EQ(read("in.json"), kJson); }},
        {"the picture as its own input",
         {"render", "old.svg", "old.svg"},
         {},
         2,
         "is an input of the picture",
         [&](const Outcome&) { EXPECT_EQ(read("old.svg"), "an old drawing"); }},
        {"build from standard input",
         {"build", "-", "b.dat"},
         {"in.json"},
         0,
         "",
         [&](const Outcome&) { EXPECT_EQ(read("b.dat"), area(sample())); }},
        {"build to standard output",
         {"build", "in.json", "-"},
         {},
         0,
         "",
         [&](const Outcome& o) { EXPECT_EQ(o.out, area(sample())); }},
        {"dump standard input",
         {"dump", "-"},
         {"a.dat"},
         0,
         "",
         [&](const Outcome& o) { EXPECT_TRUE(o.out.startsWith("line 1\n  01     10     20")); }},
        {"check standard input",
         {"check", "-"},
         {"clean.dat"},
         0,
         "",
         [&](const Outcome& o) { EXPECT_EQ(o.out, "-: 0 findings\n"); }},
        {"render to standard output",
         {"render", "a.dat", "-", "--format", "svg"},
         {},
         0,
         "",
         [&](const Outcome& o) { EXPECT_TRUE(o.out.startsWith("<svg ")); }},
        {"render to standard output needs a format",
         {"render", "a.dat", "-"},
         {},
         2,
         "--format must say png or svg",
         {}},
        {"a file named -",
         {"dump", "./-"},
         {},
         0,
         "",
         [&](const Outcome& o) { EXPECT_EQ(o.out, ""); }},
        {"standard input is a device", {"dump", "-"}, {"/dev/zero"}, 2, "is a device", {}},
        {"the version",
         {"--version"},
         {},
         0,
         "",
         [&](const Outcome& o) {
             // Adjacent string literals are joined by the compiler, so KORVANE_VERSION has to be a
             // string literal itself for this line to build.
             EXPECT_TRUE(o.out.startsWith("frntline (Korvane) " KORVANE_VERSION
                                          "\nCopyright (C) 2026 The Korvane developers\n"
                                          "License GPLv3+: GNU GPL version 3 or later"))
                 << o.out.toStdString();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, so that a file left by one case is not counted against the
        // next.
        const QStringList before = entries();
        const Outcome o = run(c.args, c.setup);
        // Fatal on purpose: the status and output of a run that did not finish mean nothing.
        ASSERT_TRUE(o.finished) << "it hung";
        EXPECT_EQ(o.status, c.status) << o.err.toStdString();
        // The first character of an empty string is the terminating zero, so this picks the cases
        // that expect a message. In the others even a stray warning on standard error fails the
        // test.
        if (*c.err) {
            EXPECT_TRUE(o.err.contains(QString::fromUtf8(c.err))) << o.err.toStdString();
        } else {
            EXPECT_EQ(o.err, "");
        }
        // This has to come before the removals below, since some of these checks read b.dat.
        if (c.also) {
            c.also(o);
        }
        // Nothing left behind but what the command was to make.
        QStringList now = entries();
        // These two are the outputs that the cases may make. Removing a name that is not in the
        // list does nothing, so the same lines serve cases without output.
        now.removeAll("b.dat");
        now.removeAll("out.json");
        // Comparing the whole listing also catches a temporary file that a failed render or build
        // left beside its target.
        EXPECT_EQ(now, before);
        // The next case must find no b.dat, or a build that wrote nothing could pass on the bytes
        // of an earlier one. Where the file does not exist, the call merely returns false.
        QFile::remove(path("b.dat"));
        QFile::remove(path("out.json"));
    }
}

TEST_F(FrntlineTool, ANameThatIsNotUtf8OpensNothingElse) {
    // x\xff.dat holds one table, x\xef\xbf\xbd.dat (its name as Qt would decode it) another.
    const QByteArray dir = QFile::encodeName(temp.path());
    // A lone byte FF is no UTF-8, and decoding it loosely gives U+FFFD, whose UTF-8 form is EF BF
    // BD. A tool that decoded the name and encoded it again would thus open this file, which holds
    // the sample.
    writeFile(QFile::decodeName(dir + "/x\xef\xbf\xbd.dat"), area(sample()));
    // Made with the system call from the raw bytes, so that no conversion to QString comes
    // between. Nothing is written to it: the test is about the name.
    const int fd = ::open((dir + "/x\xff.dat").constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // The whole exchange is repeated with a pipe and a child of its own for each command, so the
    // output of one cannot satisfy the checks of the other.
    for (const char* command : {"dump", "check"}) {
        int pipes[2];
        ASSERT_EQ(::pipe(pipes), 0);
        const QByteArray name = dir + "/x\xff.dat";
        // run() takes its arguments as QString, while here the byte FF has to reach the program's
        // argument list exactly as it stands. Hence the fork and exec by hand.
        const pid_t pid = ::fork();
        // Both output streams go into the one pipe, so the checks below see whatever was said.
        // execl returns only if it failed; the status 91 then differs from the expected 2, and
        // _exit leaves without running this test program's own exit handlers in the child.
        if (pid == 0) {
            ::dup2(pipes[1], STDERR_FILENO);
            ::dup2(pipes[1], STDOUT_FILENO);
            ::execl(FRNTLINE, FRNTLINE, command, name.constData(), nullptr);
            ::_exit(91);
        }
        ::close(pipes[1]);
        QByteArray said;
        char buffer[4096];
        // read gives 0 once every write end is closed, which is why the parent closes its own copy
        // first; otherwise this loop would never end. Reading comes before waitpid because a child
        // that fills the pipe blocks until someone empties it.
        for (ssize_t n; (n = ::read(pipes[0], buffer, sizeof buffer)) > 0;) {
            said.append(buffer, n);
        }
        ::close(pipes[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_EQ(WEXITSTATUS(status), 2) << said.toStdString();
        EXPECT_TRUE(said.contains("is not valid UTF-8")) << said.toStdString();
        // The name is shown with the odd byte spelled out as four plain characters: a backslash,
        // x, f, f.
        EXPECT_TRUE(said.contains("x\\xff.dat")) << said.toStdString();
        EXPECT_FALSE(said.contains("line 1")) << "it read the other file";
    }
    ::unlink((dir + "/x\xff.dat").constData());  // a name QTemporaryDir cannot remove
}

// Runs frntline build on a file, through posix_spawn so that the child starts from this small
// process: its peak resident size (which the kernel reports as at least this process's own)
// is then an upper bound of what frntline itself used.
struct BuildRun {
    // Stays -1 if the child could not be started or was ended by a signal, so it cannot be
    // mistaken for a real exit status.
    int status = -1;
    int signal = 0;
    // As ru_maxrss gives it, which on Linux is in kilobytes.
    long maxRssKb = 0;
    std::string err;
};

// Starts the build, waits for it and gathers how it ended. Standard error goes to a file rather
// than a pipe, so nothing has to be drained while the child runs, and the text is read after the
// wait.
BuildRun buildFrom(const QString& json, const QString& out, const QString& errFile) {
    // These byte arrays are named variables because argv below holds bare pointers into them; they
    // must live until posix_spawn has returned.
    const QByteArray program = FRNTLINE;
    const QByteArray in = QFile::encodeName(json);
    const QByteArray target = QFile::encodeName(out);
    const QByteArray err = QFile::encodeName(errFile);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // O_TRUNC matters since the same error file serves one run after another: without it, the end
    // of a longer earlier message could remain behind a shorter one.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // posix_spawn asks for pointers to non-const char but does not change the strings, so the
    // casts are sound. The closing null pointer marks the end of the list.
    char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>("build"),
                    const_cast<char*>(in.constData()), const_cast<char*>(target.constData()),
                    nullptr};
    BuildRun run;
    pid_t pid = 0;
    // posix_spawn returns the error number itself instead of -1 with errno. On failure the
    // defaults of BuildRun go back, and their status of -1 fails the caller's check.
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return run;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // wait4 reports the usage of this one child. getrusage for all children would give the largest
    // peak so far, and a small run after a big one would look big as well.
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    // A status word tells either of an exit or of a signal, so at most one of these two fields
    // gets a value from it.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.maxRssKb = usage.ru_maxrss;
    run.err = readFile(errFile).toStdString();
    return run;
}

// Writes `head`, then `unit` as often as fits in `size` bytes with `tail`, without holding the
// whole text in this process.
void writeRepeated(const QString& path, const QByteArray& head, const QByteArray& unit,
                   const QByteArray& tail, qint64 size) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(head);
    // The division rounds down, so the file is never larger than `size` and falls short of it by
    // less than one unit. For "numbers" at 1048576 bytes, (1048576 - 1 - 2) / 2 gives 524286 units
    // and a file of 1048575 bytes.
    const qint64 count = (size - head.size() - tail.size()) / unit.size();
    // Writing 4096 units at a time keeps the number of calls low and the memory small. In the
    // example above that is 127 chunks, with 4094 units left for the write after the loop.
    const QByteArray chunk = unit.repeated(4096);
    for (qint64 i = 0; i < count / 4096; ++i) {
        file.write(chunk);
    }
    file.write(unit.repeated(count % 4096));
    file.write(tail);
}

TEST_F(FrntlineTool, NoJsonInputCanExhaustTheMemory) {
    // Each shape repeats one small piece of JSON many times over, so that a parser building a
    // value for each piece would need far more memory than the text itself. "nesting" is opening
    // brackets alone, which tries the depth instead of the number of values.
    const struct {
        const char* name;
        QByteArray head, unit, tail;
    } shapes[] = {
        {"empty arrays", R"({"lines":[)", "[],", "[]]}"},
        {"empty objects", "[", "{},", "{}]"},
        {"points", R"({"lines":[{"line":1,"points":[)", R"({"x":1,"y":1,"visible":true},)",
         R"({"x":1,"y":1,"visible":true}]}]})"},
        {"numbers", "[", "0,", "0]"},
        {"one long string", R"([")", "abcdefgh", R"("])"},
        {"escapes", R"([")", R"(é)", R"("])"},
        {"nesting", "", "[", ""},
    };
    // The larger size is one byte below 16 MiB. With seven shapes, the two sizes make fourteen
    // builds.
    for (const qint64 size : {qint64(1) << 20, (qint64(16) << 20) - 1}) {
        for (const auto& shape : shapes) {
            SCOPED_TRACE(std::string(shape.name) + ", " + std::to_string(size) + " bytes");
            ASSERT_NO_FATAL_FAILURE(
                writeRepeated(path("in.json"), shape.head, shape.unit, shape.tail, size));
            const BuildRun run = buildFrom(path("in.json"), path("out.dat"), path("err.txt"));
            // A child killed for its memory use, or by a stack overflow in deep nesting, would
            // show up here as a signal.
            EXPECT_EQ(run.signal, 0) << run.err;
            // Status 1 says that the input was read and refused for its content; the first test
            // expects 2 for inputs that cannot be read at all. Even the shapes that are
            // well-formed JSON are no valid table.
            EXPECT_EQ(run.status, 1) << run.err;
            // The message must give line and column and end the output. The pattern is not tied to
            // the start because the name is passed with its full folder, and since a dot matches
            // no line break, the reason has to fit on one line.
            EXPECT_TRUE(QString::fromStdString(run.err).contains(
                QRegularExpression("in\\.json:\\d+:\\d+: .+; nothing was "
                                   "written\n$")))
                << run.err;
            EXPECT_FALSE(QFile::exists(path("out.dat")));
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's shadow memory and quarantine count too
            // Both sides are in kilobytes: 64 MiB as a base and four times the input on top. For
            // the 1 MiB input that is 65536 + 4 * 1024 = 69632, for the larger one 65536 + 4 *
            // 16383 = 131068.
            EXPECT_LE(run.maxRssKb, (64 << 10) + 4 * (size >> 10)) << run.err;
#endif
        }
    }
}

TEST_F(FrntlineTool, NamesWithLineBreaksStayOnTheirOwnLine) {
    // Printed raw, this name would put "fake: 0 findings.json" at the start of a line, where it
    // reads like a report on another file. The content is an unfinished array, so the build has to
    // print the name in an error.
    write("in\nfake: 0 findings.json", "[");
    // Four bytes behind the record area give check something to report under this name.
    write("a\nb.dat", area(sample()) + "tail");
    const Outcome built = run({"build", "in\nfake: 0 findings.json", "out.dat"});
    EXPECT_EQ(built.status, 1);
    // One line break in all, the one that ends the message, so none came from the name.
    EXPECT_EQ(built.err.count(u'\n'), 1) << built.err.toStdString();
    // The break is shown as a backslash and an n. Position 1:2 is just behind the single bracket
    // in the file, where the text ends too early.
    EXPECT_TRUE(built.err.startsWith("frntline: in\\nfake: 0 findings.json:1:2: "))
        << built.err.toStdString();
    const Outcome checked = run({"check", "a\nb.dat", "missing\r.dat"});
    EXPECT_EQ(checked.status, 2);
    // Findings and the closing count alike must carry the escaped name; a raw break would produce
    // a line that starts with "b.dat".
    for (const QString& line : QString::fromUtf8(checked.out).split(u'\n', Qt::SkipEmptyParts)) {
        EXPECT_TRUE(line.startsWith("a\\nb.dat: ")) << line.toStdString();
    }
    EXPECT_TRUE(checked.err.startsWith("frntline: \"missing\\r.dat\" could not be opened"))
        << checked.err.toStdString();
    EXPECT_EQ(checked.err.count(u'\n'), 1);
}

TEST_F(FrntlineTool, OptionsTakeTheirValuesEitherWayAndDoubleDashEndsThem) {
    write("a.dat", area(sample()));
    write("-x.dat", area(sample()));  // a name that looks like an option
    const Outcome joined = run({"render", "--line=3", "--format=svg", "a.dat", "-"});
    EXPECT_EQ(joined.status, 0) << joined.err.toStdString();
    EXPECT_TRUE(joined.out.contains(">3</text>")) << joined.out.left(300).toStdString();
    EXPECT_FALSE(joined.out.contains(">1</text>"));
    // The same request with values as separate arguments has to give the very same bytes.
    const Outcome apart = run({"render", "--line", "3", "--format", "svg", "a.dat", "-"});
    EXPECT_EQ(apart.out, joined.out);
    const Outcome ended = run({"dump", "--", "-x.dat"});
    EXPECT_EQ(ended.status, 0) << ended.err.toStdString();
    EXPECT_TRUE(ended.out.startsWith("line 1\n")) << ended.out.toStdString();
    // Without the double dash the same name is read as a group of short options, and its first
    // letter is refused.
    const Outcome unknown = run({"dump", "-x.dat"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.err.startsWith("frntline: invalid option -- 'x'\n"))
        << unknown.err.toStdString();
    // --line stands last, so there is no argument left that it could take as its value.
    const Outcome missing = run({"render", "a.dat", "b.svg", "--line"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_TRUE(missing.err.startsWith("frntline: option '--line' requires an argument\n"))
        << missing.err.toStdString();
}

TEST_F(FrntlineTool, APictureIsSavedAsTheEditorSavesAFile) {
    write("a.dat", area(sample()));
    write("old.png", QByteArray(200000, 'x'));  // longer than the picture
    ::chmod(QFile::encodeName(path("old.png")).constData(), 0640);
    // A second hard link tells writing in place from replacing: a new file renamed over old.png
    // would leave this name with the old bytes.
    ASSERT_EQ(::link(QFile::encodeName(path("old.png")).constData(),
                     QFile::encodeName(path("other-name.png")).constData()),
              0);
    const Outcome o = run({"render", "a.dat", "old.png"});
    EXPECT_EQ(o.status, 0) << o.err.toStdString();
    const QByteArray picture = read("old.png");
    // fromData gives a null image of width 0 if the bytes cannot be decoded.
    EXPECT_TRUE(QImage::fromData(picture).width() > 0);
    EXPECT_LT(picture.size(), 200000);           // the old bytes behind it are gone
    EXPECT_EQ(read("other-name.png"), picture);  // one file, written in place: both names see it
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path("old.png")).constData(), &info), 0);
    // The mask drops the file type and keeps the permission bits. A newly created file would have
    // got its mode from the umask instead of keeping 0640.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(), (QStringList{"a.dat", "old.png", "other-name.png"}));
}

TEST_F(FrntlineTool, ManyFilesInOneRunWithTheWorstStatus) {
    write("a.dat", area(clean()));
    FrontLineTable behind = clean();
    // Point 03 is empty and ends the line, so this point 04 lies behind the end, where a reader
    // does not get to. It is the one finding of b.dat.
    behind.at(0, 3) = {7, 7, 1};
    write("b.dat", area(behind));
    // Ten bytes are less than a single record of 20. Check counts this as a finding with status 1,
    // while dump further down cannot use the file and gives 2.
    write("short.dat", QByteArray(10, '\0'));

    // From here on this variable hides the function clean(), so the tables that need the function
    // are made above. Naming a file twice must give two reports.
    const Outcome clean = run({"check", "a.dat", "a.dat"});
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.out, "a.dat: 0 findings\na.dat: 0 findings\n");

    const Outcome mixed = run({"check", "a.dat", "b.dat", "missing.dat"});
    EXPECT_EQ(mixed.status, 2);  // one could not be read: the worst wins
    EXPECT_TRUE(
        mixed.out.contains("b.dat: line 1, point 04 (record 3, offset 60): a point stored behind"));
    EXPECT_TRUE(mixed.out.contains("b.dat: 1 finding\n"));
    EXPECT_TRUE(mixed.err.contains("missing.dat")) << mixed.err.toStdString();
    EXPECT_EQ(run({"check", "a.dat", "b.dat"}).status, 1);

    const Outcome quiet = run({"check", "--quiet", "b.dat", "short.dat"});
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");

    const Outcome dumps = run({"dump", "a.dat", "b.dat"});
    EXPECT_EQ(dumps.status, 0);
    // The heading stands before each file when there are several; a blank line separates it from
    // the dump before, and none precedes the first.
    EXPECT_TRUE(dumps.out.startsWith("==> a.dat <==\nline 1\n"));
    EXPECT_TRUE(dumps.out.contains("\n\n==> b.dat <==\nline 1\n"));
    EXPECT_EQ(run({"dump", "a.dat", "short.dat"}).status, 2);
}

TEST_F(FrntlineTool, DumpJsonIsOnePointALineAndBuildsBack) {
    write("a.dat", area(sample()));
    const Outcome dumped = run({"dump", "--json", "a.dat"});
    ASSERT_EQ(dumped.status, 0);
    EXPECT_TRUE(
        dumped.out.startsWith("{\n  \"lines\": [\n    {\"line\": 1, \"points\": [\n"
                              "      {\"x\": 10, \"y\": 20, \"visible\": true},\n"
                              "      {\"x\": -5, \"y\": 300, \"visible\": false}\n"
                              "    ]},\n    {\"line\": 2, \"points\": []},\n"))
        << dumped.out.left(300).toStdString();
    // A one-point change is a one-line change.
    FrontLineTable moved = sample();
    // Only x changes, from -5 to -4, so all the difference should sit in the row of that one
    // point.
    moved.at(0, 1).x = -4;
    write("moved.dat", area(moved));
    const QList<QByteArray> a = dumped.out.split('\n');
    const QList<QByteArray> b = run({"dump", "--json", "moved.dat"}).out.split('\n');
    // Fatal because the loop below uses the index of one list on the other.
    ASSERT_EQ(a.size(), b.size());
    int differing = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // The comparison counts as 0 or 1, so the sum is the number of differing rows.
        differing += a[i] != b[i];
    }
    EXPECT_EQ(differing, 1);
    // Either form, and jq's, builds the same file.
    write("pretty.json", dumped.out);
    write("compact.json", run({"dump", "--json", "--compact", "a.dat"}).out);
    for (const char* json : {"pretty.json", "compact.json"}) {
        // Fatal so that a failed second build is not judged by the again.dat that the first one
        // left.
        ASSERT_EQ(run({"build", json, "again.dat"}).status, 0) << json;
        EXPECT_EQ(read("again.dat"), area(sample())) << json;
    }
}

TEST_F(FrntlineTool, DiffComparesWhatAReaderTakes) {
    FrontLineTable changed = sample();
    changed.at(0, 0) = {10, 21, 1};  // moved
    changed.at(0, 1).paint = 1;      // now visible
    changed.at(0, 2) = {30, 30, 0};  // added
    changed.at(2, 0) = {};           // removed
    write("a.dat", area(sample()));
    write("b.dat", area(changed));
    QByteArray ignored = area(sample());
    // Byte 8 of record 1, index 28 in the file. It turns FF into 11, the ninth byte in the --bytes
    // output expected below.
    ignored[20 * 1 + 8] = 0x11;  // a fixed field of record 1: a reader never looks there
    write("ignored.dat", ignored);
    FrontLineTable longer;
    FrontLineTable shifted;
    // Compared place by place, four of the five points would differ. Matching the sequences finds
    // what was really done: (15, 15) put in, (30, 30) moved by one unit and (50, 50) taken out. A
    // moved point is named by its new number with the old one in brackets, a deleted one by its
    // old number.
    const std::vector<FrontPoint> before{
        {10, 10, 1}, {20, 20, 0}, {30, 30, 0}, {40, 40, 1}, {50, 50, 0}};
    const std::vector<FrontPoint> after{
        {10, 10, 1}, {15, 15, 1}, {20, 20, 0}, {31, 30, 0}, {40, 40, 1}};
    // Both lists have five points, so one index serves for both.
    for (std::size_t k = 0; k < before.size(); ++k) {
        longer.at(3, int(k)) = before[k];
        shifted.at(3, int(k)) = after[k];
    }
    write("long.dat", area(longer));
    write("shifted.dat", area(shifted));

    // Status 0 means no difference, 1 a difference and 2 a file that could not be read. The same
    // pair of files gives 0 or 1 depending on --bytes.
    const struct {
        QStringList args;
        int status;
        QByteArray out;
    } cases[] = {
        {{"diff", "a.dat", "a.dat"}, 0, ""},
        {{"diff", "a.dat", "b.dat"},
         1,
         "line 1, point 01: (10, 20) visible -> (10, 21) visible\n"
         "line 1, point 02: (-5, 300) -> (-5, 300) visible\n"
         "line 1, point 03: inserted (30, 30)\n"
         "line 3, point 01: deleted (640, 320) visible\n"},
        // A point put in and another taken out: one insertion and one deletion, the points
        // between them the same although their numbers moved on.
        {{"diff", "long.dat", "shifted.dat"},
         1,
         "line 4, point 02: inserted (15, 15) visible\n"
         "line 4, point 04 (point 03 before): (30, 30) -> (31, 30)\n"
         "line 4, point 05: deleted (50, 50)\n"},
        {{"diff", "a.dat", "ignored.dat"}, 0, ""},
        {{"diff", "--bytes", "a.dat", "ignored.dat"},
         1,
         "line 1, point 02 (record 1, offset 20): bytes that a reader ignores differ: "
         "[00 00 6C FD 00 00 30 E9 FF FF FF FF FF FF FF FF 00 00 00 00] -> "
         "[00 00 6C FD 00 00 30 E9 11 FF FF FF FF FF FF FF 00 00 00 00]\n"},
        {{"diff", "a.dat", "missing.dat"}, 2, ""},
    };
    for (const auto& c : cases) {
        const Outcome o = run(c.args);
        EXPECT_EQ(o.status, c.status) << c.args.join(' ').toStdString();
        EXPECT_EQ(o.out, c.out) << c.args.join(' ').toStdString();
    }
}

TEST_F(FrntlineTool, RenderDrawsOverABackgroundPicture) {
    write("a.dat", area(sample()));
    // At 64 by 32 the picture has the proportions of the 640 by 320 map area, and its single
    // colour makes any pixel of it easy to recognise.
    QImage map(64, 32, QImage::Format_RGB32);
    map.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(map.save(path("map.png")));
    ASSERT_EQ(run({"render", "--background", "map.png", "a.dat", "over.png"}).status, 0);
    const QImage over(path("over.png"));
    // The map area starts at (20, 20) and is 640 by 320, so it reaches down to y = 339: (30, 330)
    // lies inside it and (5, 5) in the margin.
    EXPECT_EQ(over.pixel(30, 330), qRgb(10, 200, 30));  // the map area shows the picture
    EXPECT_EQ(over.pixel(5, 5), qRgb(255, 255, 255));   // the margin does not
    ASSERT_EQ(run({"render", "--background", "map.png", "a.dat", "over.svg"}).status, 0);
    // The picture is embedded in the drawing as data, so the SVG does not depend on map.png
    // staying where it is.
    EXPECT_TRUE(read("over.svg")
                    .contains("<image x=\"20\" y=\"20\" width=\"640\" height=\"320\" "
                              "preserveAspectRatio=\"none\" "
                              "href=\"data:image/png;base64,"));
    // What is not a picture, or one cut short: our own words alone, with no warning of Qt's.
    write("notes.txt", "not a picture");
    const QByteArray jpeg = encoded(map, "JPEG");
    // The array would be empty if Qt had no JPEG writer at hand; the cut file would then test
    // nothing.
    ASSERT_FALSE(jpeg.isEmpty());
    // The beginning is kept, so the file is still recognised as a JPEG and fails later, in its
    // data. notes.txt fails earlier, at the format.
    write("cut.jpg", jpeg.left(300));
    const struct {
        const char* file;
        const char* why;
    } bad[] = {
        {"notes.txt", "Unsupported image format"},
        {"cut.jpg", "its data is damaged or cut short"},
    };
    for (const auto& b : bad) {
        const Outcome o = run({"render", "--background", b.file, "a.dat", "x.png"});
        EXPECT_EQ(o.status, 2) << b.file;
        // Comparing the whole of standard error means that one extra line, such as a warning from
        // Qt, fails the test.
        EXPECT_EQ(o.err, QStringLiteral("frntline: \"%1\" is not a picture that can be read: %2\n")
                             .arg(QLatin1String(b.file), QLatin1String(b.why)))
            << b.file;
    }
}

TEST_F(FrntlineTool, TheWorstStatusWinsInAnyOrderOfFiles) {
    write("clean.dat", area(clean()));
    FrontLineTable behind = clean();
    behind.at(0, 3) = {7, 7, 1};
    write("finding.dat", area(behind));
    // Each command with files that give 0, 1 and 2 alone, in every order.
    const struct {
        const char* command;
        QStringList options;
        QStringList files;  // by the status each gives alone
        // Goes by the same index as `files`, so the two lists must have the same length and order.
        std::vector<int> alone;
    } cases[] = {
        {"check", {}, {"clean.dat", "finding.dat", "missing.dat"}, {0, 1, 2}},
        {"check", {"--quiet"}, {"clean.dat", "finding.dat", "missing.dat"}, {0, 1, 2}},
        {"dump", {}, {"clean.dat", "missing.dat"}, {0, 2}},
        {"dump", {"--json"}, {"clean.dat", "missing.dat"}, {0, 2}},
        {"dump", {"--json", "--compact"}, {"clean.dat", "missing.dat"}, {0, 2}},
    };
    for (const auto& c : cases) {
        std::vector<int> order(c.files.size());
        // The indexes have to start in ascending order, because next_permutation stops after the
        // last arrangement and would skip those before its starting point.
        std::iota(order.begin(), order.end(), 0);
        do {
            QStringList files;
            int worst = 0;
            for (const int i : order) {
                files << c.files[i];
                worst = std::max(worst, c.alone[i]);
            }
            // Each order is also run with its first file alone, its first two and so on. Three
            // files make 6 orders of 3 runs, 18 in all; two files make 4.
            for (int n = 1; n <= int(files.size()); ++n) {
                const QStringList some = files.mid(0, n);
                int expected = 0;
                for (int i = 0; i < n; ++i) {
                    // The expected status is the highest among the files passed. For the order
                    // finding, missing, clean the three runs should give 1, 2 and 2.
                    expected = std::max(expected, c.alone[order[i]]);
                }
                const Outcome o = run(QStringList{c.command} + c.options + some);
                EXPECT_EQ(o.status, expected) << c.command << " " << some.join(' ').toStdString();
                // Every file that can be read is still reported.
                if (!c.options.contains("--quiet") && some.contains("clean.dat")) {
                    // The 10 is the x of the first point in clean.dat, which the plain dump and
                    // both JSON forms print.
                    EXPECT_TRUE(o.out.contains(
                        c.command == QLatin1String("check") ? "clean.dat: 0 findings" : "10"))
                        << some.join(' ').toStdString();
                }
            }
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

TEST_F(FrntlineTool, CheckReadsAllOfStandardInputAndDiffNamesEachChangeOnce) {
    // The table itself has no findings, so status 1 can come only from the ten extra bytes. To
    // count them, check has to read on past the record area to the end of the input.
    write("long.dat", area(clean()) + QByteArray(10, 'x'));
    const Outcome checked = run({"check", "-"}, {"long.dat"});
    EXPECT_EQ(checked.status, 1);
    EXPECT_TRUE(checked.out.contains("-: 10 bytes follow the record area"))
        << checked.out.toStdString();

    // Record 1 changes as a reader sees it and in ignored bytes, record 5 in ignored bytes
    // only: two lines, one for each.
    QByteArray changed = area(sample());
    // Adding 4 to this byte moves X by one unit, from -5 to -4. It held 6C, as the --bytes output
    // in the diff test shows, so there is no carry into the next byte.
    changed[20 * 1 + 2] = char(changed[20 * 1 + 2] + 4);  // X of point 02
    changed[20 * 1 + 8] = 0x11;                           // and a fixed field beside it
    changed[20 * 5 + 8] = 0x22;                           // behind the end
    write("a.dat", area(sample()));
    write("b.dat", changed);
    const Outcome diff = run({"diff", "--bytes", "a.dat", "b.dat"});
    EXPECT_EQ(diff.status, 1);
    const QStringList lines = QString::fromUtf8(diff.out).split(u'\n', Qt::SkipEmptyParts);
    // Fatal because both entries are read below. A third line would mean that record 1 was
    // reported twice, once for its point and once for its bytes.
    ASSERT_EQ(lines.size(), 2) << diff.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith("line 1, point 02: (-5, 300) -> (-4, 300)"));
    EXPECT_TRUE(lines[1].startsWith(
        "line 1, point 06 (record 5, offset 100): bytes that a reader ignores"));
}

TEST_F(FrntlineTool, CheckSaysFirstWhenTheBytesAreNoFrontLineFile) {
    const QByteArray noise = noiseBytes(7);
    write("noise.dat", noise);
    write("lines.dat", area(sample()));
    const Outcome odd = run({"check", "noise.dat"});
    EXPECT_EQ(odd.status, 1);
    // startsWith on the whole output shows that this remark comes before the findings on single
    // records. The failure text is cut to 200 characters, since noise can give a long report.
    EXPECT_TRUE(odd.out.startsWith("noise.dat: the file does not look like a front-line file: "))
        << odd.out.toStdString().substr(0, 200);
    // Takes the first line alone, without its line break.
    EXPECT_TRUE(
        odd.out.left(odd.out.indexOf('\n')).endsWith(" records read are neither points nor ends"));
    const Outcome quiet = run({"check", "--quiet", "noise.dat"});
    EXPECT_EQ(quiet.status, 1);
    // The sample does have findings, a point off the map and a line of one point, yet these must
    // not make it look like some other kind of file.
    EXPECT_FALSE(run({"check", "lines.dat"}).out.contains("does not look like"));
}
