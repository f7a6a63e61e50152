// frntline for a team: the README's git recipe in a real repository that also holds other .dat
// files (diff, log, show and merge), patches applied through the program, two versions drawn
// over each other, the JSON checked by a real schema validator, bash completion, and the
// conventions of a command-line tool.
#include <sys/stat.h>
#include <memory>
#include <tuple>

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "TestPictures.h"
#include "TestSupport.h"
#include "frontline/FrontLineFormat.h"
#include "frontline/MapFile.h"

namespace {

using Outcome = FrntlineRun;

// Declared ahead because initRepository calls it from inside the class.
QStringList readmeRecipe();

// The result of any program, with its output decoded as UTF-8. Where bytes have to match exactly,
// the tests use Outcome, whose output stays raw.
struct Ran {
    int status = -1;
    QString out, err;
};

// Each test gets a temporary folder of its own, which is deleted with the fixture. Programs run
// inside it, so the tests can name files without a path.
class Teamwork : public ::testing::Test {
  protected:
    QTemporaryDir temp;

    QString path(const QString& name) const { return temp.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) { writeFile(path(name), bytes); }
    QByteArray read(const QString& name) const { return readFile(path(name)); }
    Outcome run(const QStringList& args, RunSetup setup = {}) const {
        // Replaces whatever folder the caller's setup holds, so relative names in args are found
        // where write() puts them.
        setup.folder = temp.path();
        return runFrntline(args, setup);
    }

    // A program run in the folder, with frntline's folder first on the PATH and no user's or
    // system's git settings.
    // Validates each document of `json` (one, or one a line) against a schema of docs/, as a
    // real validator does: "ok", or "refused:" and the reason, on standard output.
    Ran validated(const char* schema, const QByteArray& json, bool perLine = false) {
        // Replaced by every call; the script gets it as its second argument.
        write("doc.json", json);
        // One "ok" stands for all documents, and the first one refused ends the loop. Only a
        // validation error is caught: a schema that is itself invalid, or text that is not JSON,
        // ends in a traceback with nothing on standard output, so it counts neither as "ok" nor as
        // "refused:".
        return program("/usr/bin/python3",
                       {"-c",
                        "import json, sys, jsonschema\n"
                        "schema = json.load(open(sys.argv[1]))\n"
                        "jsonschema.Draft202012Validator.check_schema(schema)\n"
                        "text = open(sys.argv[2]).read()\n"
                        "docs = text.splitlines() if sys.argv[3] == '1' else [text]\n"
                        "try:\n"
                        "    for d in docs: jsonschema.validate(json.loads(d), schema, "
                        "cls=jsonschema.Draft202012Validator)\n"
                        "    print('ok')\n"
                        "except jsonschema.ValidationError as e: print('refused:', e.message)\n",
                        KORVANE_SOURCE_DIR "/docs/" + QString::fromLatin1(schema), path("doc.json"),
                        perLine ? "1" : "0"});
    }
    // Starts a program and waits for it to end. Its exit code and both streams go back to the
    // caller to be judged; only running longer than 20 seconds fails the test here.
    Ran program(const QString& name, const QStringList& args) const {
        QProcess p;
        p.setWorkingDirectory(temp.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The shell lines call frntline by its bare name, so the folder of the built program has
        // to come before any installed copy.
        env.insert("PATH",
                   QFileInfo(QStringLiteral(FRNTLINE)).absolutePath() + u':' + env.value("PATH"));
        env.insert("GIT_CONFIG_NOSYSTEM", "1");
        // Git looks for ~/.gitconfig under HOME; pointing it at the temporary folder keeps the
        // developer's own aliases, hooks and drivers out of the results.
        env.insert("HOME", temp.path());
        env.insert("XDG_RUNTIME_DIR", temp.path());
        p.setProcessEnvironment(env);
        p.start(name, args);
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns
        // nothing.
        EXPECT_TRUE(p.waitForFinished(20000)) << name.toStdString();
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    Ran git(const QStringList& args) const { return program("git", args); }
    // For lines that need a shell, such as redirections and substitutions; the whole line is one
    // argument.
    Ran sh(const QString& line) const { return program("sh", {"-c", line}); }

    // A repository set up by the README's recipe.
    void initRepository() {
        // An ASSERT that fails here only leaves this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        const QStringList recipe = readmeRecipe();
        // Guards the extraction from the README: if its wording or indentation changes so that
        // other lines are picked up, the test stops here with the lines it found.
        ASSERT_EQ(recipe.size(), 3) << recipe.join('\n').toStdString();
        // The branch name is given because the tests check out "main" by name, and git's default
        // name depends on its version and settings.
        ASSERT_EQ(git({"init", "-q", "-b", "main"}).status, 0);
        // Git refuses to commit without a name and an address, and the user's own settings are
        // shut out.
        git({"config", "user.email", "test@example.invalid"});
        git({"config", "user.name", "Test"});
        for (const QString& command : recipe) {
            const Ran r = sh(command);
            ASSERT_EQ(r.status, 0) << command.toStdString() << ": " << r.err.toStdString();
        }
    }
};

// Two lines of two points each, with a negative coordinate and both values of paint. The expected
// texts and patches below are built on these numbers.
FrontLineTable sample() {
    FrontLineTable t;
    t.at(0, 0) = {10, 20, 1};
    t.at(0, 1) = {-5, 300, 0};
    t.at(1, 0) = {100, 100, 1};
    t.at(1, 1) = {200, 120, 0};
    return t;
}

// Works on its own copy, so calls can be nested to stack up changes while the original stays as
// the base. Line and slot count from 0.
FrontLineTable with(FrontLineTable t, int line, int slot, FrontPoint p) {
    t.at(line, slot) = p;
    return t;
}

// Bytes that look random but are the same on every run: each SHA-256 hash is the input of the
// next, 32 bytes a round. For 500 bytes, 16 rounds give 512 and the last 12 are cut. Different
// seeds give different files, which the tests use as changed contents.
QByteArray noise(int size, char seed) {
    QByteArray bytes;
    for (QByteArray block(1, seed); bytes.size() < size;) {
        block = QCryptographicHash::hash(block, QCryptographicHash::Sha256);
        bytes += block;
    }
    return bytes.left(size);
}

// The commands of the README's git recipe, as they stand there.
QStringList readmeRecipe() {
    // Reads the section between its heading and the sentence that follows the commands. Lines
    // indented by four blanks are taken as commands, so a code block added between the two would
    // be run as well.
    const QString readme = QString::fromUtf8(readFile(KORVANE_SOURCE_DIR "/README.md"));
    const qsizetype start = readme.indexOf("### Front-line files in git");
    const qsizetype end = readme.indexOf("A moved point then shows", start);
    QStringList commands;
    for (const QString& line : readme.mid(start, end - start).split(u'\n')) {
        if (line.startsWith("    ")) {
            commands << line.trimmed();
        }
    }
    return commands;
}

}  // namespace

TEST_F(Teamwork, TheReadmesGitRecipeDiffsAndMergesBesideOtherDatFiles) {
    if (QStandardPaths::findExecutable("git").isEmpty()) {
        GTEST_SKIP() << "git is not installed";
    }
    ASSERT_NO_FATAL_FAILURE(initRepository());
    // The README's option for front-line files of other names, which reaches every .dat file.
    const QString option = "*.dat diff=frntline merge=frntline";
    ASSERT_TRUE(QString::fromUtf8(readFile(KORVANE_SOURCE_DIR "/README.md")).contains(option));
    // Appended after the recipe's own attributes. The pattern matches case on a case-sensitive
    // file system, so FRNTLINE.DAT in capitals is still covered only by what the recipe sets up.
    ASSERT_EQ(sh("echo '" + option + "' >> .gitattributes").status, 0);

    write("FRNTLINE.DAT", encoded(sample()));
    QDir(temp.path()).mkpath("scenario");  // the name in lower case, in a folder
    write("scenario/frntline.dat", encoded(sample()));
    // Two files that are not front lines and fail for different reasons: 500 bytes are shorter
    // than the 12000-byte record area, while 20000 bytes are long enough but hold no valid
    // records.
    write("OTHER.dat", noise(500, 'a'));
    write("LONG.dat", noise(20000, 'b'));
    ASSERT_EQ(git({"add", "."}).status, 0);
    ASSERT_EQ(git({"commit", "-q", "-m", "first"}).status, 0);

    // One coordinate changes by one in each front-line file, so the diffs looked for below are a
    // single pair of lines each.
    write("FRNTLINE.DAT", encoded(with(sample(), 0, 1, {-4, 300, 0})));
    write("scenario/frntline.dat", encoded(with(sample(), 1, 0, {101, 100, 1})));
    write("OTHER.dat", noise(500, 'c'));
    write("LONG.dat", noise(20000, 'd'));
    const Ran diff = git({"diff"});
    EXPECT_EQ(diff.status, 0) << diff.err.toStdString();
    // Git reports a text conversion that fails, so an empty error stream shows that the unreadable
    // files were converted too.
    EXPECT_EQ(diff.err, "");
    EXPECT_TRUE(diff.out.contains("\n-  02     -5    300 -\n+  02     -4    300 -\n"))
        << diff.out.toStdString();
    EXPECT_TRUE(diff.out.contains("\n-  01    100    100 visible\n+  01    101    100 visible\n"));
    EXPECT_TRUE(diff.out.contains(" not read as a front-line file: it is 500 bytes long"));
    EXPECT_TRUE(diff.out.contains(" not read as a front-line file: line 1, the place of point 01"));
    // Git prints these words for contents it takes as binary and has no conversion for.
    EXPECT_FALSE(diff.out.contains("Binary files")) << diff.out.toStdString();
    ASSERT_EQ(git({"commit", "-q", "-am", "second"}).status, 0);
    // Both show the second commit, and they must go through the same conversion as a plain diff.
    for (const QStringList& args : {QStringList{"log", "-p"}, QStringList{"show"}}) {
        const Ran r = git(args);
        EXPECT_EQ(r.status, 0) << args.join(' ').toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.out.contains("+  02     -4    300 -\n")) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.contains("not read as a front-line file"))
            << args.join(' ').toStdString();
    }

    // Two designers who edit different lines: a clean merge that holds both edits.
    const FrontLineTable now = with(sample(), 0, 1, {-4, 300, 0});
    // The branch is made before either edit. Both edits are in the same file, so git cannot settle
    // the merge by picking one side's file and has to call the merge driver.
    git({"checkout", "-q", "-b", "theirs"});
    write("FRNTLINE.DAT", encoded(with(now, 1, 1, {210, 120, 0})));
    git({"commit", "-q", "-am", "theirs: line 2"});
    git({"checkout", "-q", "main"});
    write("FRNTLINE.DAT", encoded(with(now, 0, 0, {11, 20, 1})));
    git({"commit", "-q", "-am", "ours: line 1"});
    const Ran clean = git({"merge", "-q", "--no-edit", "theirs"});
    EXPECT_EQ(clean.status, 0) << clean.out.toStdString() << clean.err.toStdString();
    EXPECT_EQ(read("FRNTLINE.DAT"),
              encoded(with(with(now, 1, 1, {210, 120, 0}), 0, 0, {11, 20, 1})));

    // Two who move the same point differently: a conflict that keeps ours and says where.
    const FrontLineTable merged = with(with(now, 1, 1, {210, 120, 0}), 0, 0, {11, 20, 1});
    git({"checkout", "-q", "-b", "clash"});
    write("FRNTLINE.DAT", encoded(with(merged, 0, 1, {-6, 300, 0})));
    git({"commit", "-q", "-am", "clash: -6"});
    git({"checkout", "-q", "main"});
    write("FRNTLINE.DAT", encoded(with(merged, 0, 1, {-3, 300, 0})));
    git({"commit", "-q", "-am", "main: -3"});
    const Ran conflict = git({"merge", "--no-edit", "clash"});
    EXPECT_NE(conflict.status, 0);
    // Both streams are searched, so it does not matter through which of them git passes on the
    // driver's message.
    EXPECT_TRUE((conflict.out + conflict.err)
                    .contains("frntline: FRNTLINE.DAT: conflict: line 1, point 02: ours "
                              "(-3,300); theirs (-6,300); base (-4,300)"))
        << conflict.out.toStdString() << conflict.err.toStdString();
    EXPECT_EQ(read("FRNTLINE.DAT"), encoded(with(merged, 0, 1, {-3, 300, 0})));
    // Lists the entries git still holds as unmerged: the conflict has to be left for the user to
    // settle although the file itself is readable.
    EXPECT_TRUE(git({"ls-files", "-u"}).out.contains("FRNTLINE.DAT"));
}

TEST_F(Teamwork, GitMergesALineAsASequenceOfPoints) {
    if (QStandardPaths::findExecutable("git").isEmpty()) {
        GTEST_SKIP() << "git is not installed";
    }
    ASSERT_NO_FATAL_FAILURE(initRepository());
    // Line 1 = (360,40) (365,55) (372,70) (368,85) (375,100); line 2 of two points.
    const auto lines = [](std::vector<FrontPoint> one, std::vector<FrontPoint> two) {
        FrontLineTable t;
        for (std::size_t i = 0; i < one.size(); ++i) {
            t.at(0, int(i)) = one[i];
        }
        for (std::size_t i = 0; i < two.size(); ++i) {
            t.at(1, int(i)) = two[i];
        }
        return t;
    };
    const FrontPoint p1{360, 40, 1}, p2{365, 55, 0}, p3{372, 70, 0}, p4{368, 85, 0},
        p5{375, 100, 0};
    const std::vector<FrontPoint> two = {{100, 100, 1}, {200, 100, 1}};
    const FrontLineTable base = lines({p1, p2, p3, p4, p5}, two);
    write("FRNTLINE.DAT", encoded(base));
    ASSERT_EQ(git({"add", "."}).status, 0);
    ASSERT_EQ(git({"commit", "-q", "-m", "base"}).status, 0);
    // Twelve points put in before the line on one side and twelve after it on the other: 29.
    std::vector<FrontPoint> before, after, five{p1, p2, p3, p4, p5};
    // 12 + 5 + 12 = 29 points, exactly what a line holds, while either side alone has only 17.
    for (int i = 0; i < 12; ++i) {
        before.push_back({qint16(100 + 10 * i), 20, 0});
        after.push_back({qint16(400 + 10 * i), 120, 0});
    }
    // Puts the five base points between two lists. Both lists are taken by value, so `before` and
    // `after` can be used again for the expected table.
    const auto joined = [&five](std::vector<FrontPoint> front, std::vector<FrontPoint> back) {
        front.insert(front.end(), five.begin(), five.end());
        front.insert(front.end(), back.begin(), back.end());
        return front;
    };
    // `merged` is what the file holds afterwards. In a conflict that is ours, unchanged, and
    // `status` is then 1.
    const struct {
        const char* what;
        FrontLineTable ours, theirs, merged;
        int status;
    } cases[] = {
        {"each side deletes another point", lines({p2, p3, p4, p5}, two),
         lines({p1, p2, p3, p4}, two), lines({p2, p3, p4}, two), 0},
        {"an insertion at the start and a move at the end",
         lines({{355, 30, 0}, p1, p2, p3, p4, p5}, two),
         lines({p1, p2, p3, p4, {380, 105, 0}}, two),
         lines({{355, 30, 0}, p1, p2, p3, p4, {380, 105, 0}}, two), 0},
        {"an append and a change of another line", lines({p1, p2, p3, p4, p5, {390, 110, 0}}, two),
         lines({p1, p2, p3, p4, p5}, {{100, 100, 1}, {210, 120, 1}}),
         lines({p1, p2, p3, p4, p5, {390, 110, 0}}, {{100, 100, 1}, {210, 120, 1}}), 0},
        {"the same deletion on both sides", lines({p1, p2, p4, p5}, two),
         lines({p1, p2, p4, p5}, two), lines({p1, p2, p4, p5}, two), 0},
        {"one side empties a line the other left alone", lines({}, two),
         lines({p1, p2, p3, p4, p5}, {{100, 100, 1}}), lines({}, {{100, 100, 1}}), 0},
        {"insertions at each end that make the 29 points a line holds",
         lines(joined(before, {}), two), lines(joined({}, after), two),
         lines(joined(before, after), two), 0},
        {"both move the same point differently", lines({p1, p2, {373, 70, 0}, p4, p5}, two),
         lines({p1, p2, {372, 71, 0}, p4, p5}, two), lines({p1, p2, {373, 70, 0}, p4, p5}, two), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // -B resets an existing branch to main, so each case starts from the same base commit and
        // not from the results of the case before.
        git({"checkout", "-q", "-B", "theirs", "main"});
        write("FRNTLINE.DAT", encoded(c.theirs));
        git({"commit", "-q", "-am", "theirs"});
        git({"checkout", "-q", "-B", "ours", "main"});
        write("FRNTLINE.DAT", encoded(c.ours));
        git({"commit", "-q", "-am", "ours"});
        // Run while "ours" is checked out, which decides whose point stays in the file in a
        // conflict.
        const Ran merged = git({"merge", "--no-edit", "theirs"});
        EXPECT_EQ(merged.status, c.status) << merged.out.toStdString() << merged.err.toStdString();
        EXPECT_EQ(read("FRNTLINE.DAT"), encoded(c.merged));
        if (c.status != 0) {
            EXPECT_TRUE(
                merged.err.contains("conflict: line 1, point 03: ours (373,70); theirs "
                                    "(372,71); base (372,70)"))
                << merged.err.toStdString();
            // An unfinished merge would block the checkouts that follow.
            git({"merge", "--abort"});
        }
        // The driver itself says the same: 0 clean, 1 with a conflict.
        write("BASE.in", encoded(base));
        // The driver writes its result into this file, the second argument, where git expects it.
        // Running it directly also covers the case of equal edits: there git takes the common
        // version without calling a driver.
        write("OURS.in", encoded(c.ours));
        write("THEIRS.in", encoded(c.theirs));
        EXPECT_EQ(run({"merge", "BASE.in", "OURS.in", "THEIRS.in", "FRNTLINE.DAT"}).status,
                  c.status);
        EXPECT_EQ(read("OURS.in"), encoded(c.merged));
        // NAME only labels the messages: a name that is not UTF-8 merges the same.
        write("OURS.in", encoded(c.ours));
        // The shell makes the name, since octal 351 is the byte E9, which followed by a full stop
        // is not valid UTF-8 and could not be passed as a QString. OURS.in was written anew just
        // before because the first run replaced it.
        const Ran labelled =
            sh("frntline merge BASE.in OURS.in THEIRS.in \"$(printf 'F\\351.DAT')\"");
        EXPECT_EQ(labelled.status, c.status) << labelled.err.toStdString();
        EXPECT_EQ(read("OURS.in"), encoded(c.merged));
        for (const char* name : {"BASE.in", "OURS.in", "THEIRS.in"}) {
            QFile::remove(path(name));
        }
        git({"checkout", "-q", "main"});
    }
}

TEST_F(Teamwork, TextconvNeverFailsOnAFileItCanRead) {
    QDir(temp.path()).mkdir("folder");
    // Four bytes more than the record area.
    write("tail.dat", encoded(sample()) + "tail");
    // 100 bytes more than the 1 MiB that the dump shows. Its last row of 16 bytes therefore starts
    // at 100000 - 10 = ffff0 in hexadecimal, and 100 bytes remain.
    write("big.bin", noise((1 << 20) + 100, 'e'));
    // Each pattern covers the output from its start, to its end, or both. For the 20000 bytes,
    // rows of 16 bytes make exactly 1250 lines after the reason.
    const struct {
        const char* what;
        QString file;
        QByteArray bytes;  // written first unless empty
        int status;
        QRegularExpression out;
    } cases[] = {
        {"a front-line file", "a.dat", encoded(sample()), 0,
         QRegularExpression("^line 1\n  01     10     20 visible\n  02     -5    300 -\nline 2\n")},
        {"with bytes after the record area",
         "tail.dat",
         {},
         0,
         QRegularExpression("\nafter the record area: 4 bytes, SHA-256 "
                            "[0-9a-f]{64}\n$")},
        {"a short file", "short.dat", "AB\x01", 0,
         QRegularExpression("^not read as a front-line file: it is 3 bytes long, shorter than "
                            "the 12000-byte record area\n00000000  41 42 01 {42}\\|AB\\.\\|\n$")},
        {"an empty file",
         "empty.dat",
         {},
         0,
         QRegularExpression("^not read as a front-line file: it is 0 bytes long")},
        {"a long file of other bytes", "long.dat", noise(20000, 'f'), 0,
         QRegularExpression("^not read as a front-line file: line 1, the place of point 01 .*\n"
                            "(0000[0-9a-f]{4} .{51}\\|.{1,16}\\|\n){1250}$")},
        {"more than a MiB",
         "big.bin",
         {},
         0,
         QRegularExpression("\n000ffff0  .*\n\\.\\.\\. 100 more bytes not shown; SHA-256 of the "
                            "bytes from offset 12000 on: [0-9a-f]{64}\n$")},
        {"a folder", "folder", {}, 0, QRegularExpression("^not read: not a regular file\n$")},
        {"a missing file", "missing.dat", {}, 2, QRegularExpression("^$")},
    };
    // Written here because the loop takes empty bytes to mean that nothing is to be written, and
    // this file has to exist all the same.
    write("empty.dat", {});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.bytes.isEmpty()) {
            write(c.file, c.bytes);
        }
        const Outcome o = run({"textconv", c.file});
        EXPECT_EQ(o.status, c.status) << o.err.toStdString();
        EXPECT_TRUE(c.out.match(QString::fromUtf8(o.out)).hasMatch())
            << o.out.left(400).toStdString() << "\n...\n"
            << o.out.right(300).toStdString();
        // Messages go to standard error exactly when the call fails. For contents it cannot
        // interpret, the reason is part of the output instead, so that git can show it.
        EXPECT_EQ(o.err.isEmpty(), c.status == 0) << o.err.toStdString();
    }
}

TEST_F(Teamwork, ApplyChangesWhatThePatchNamesOrNothing) {
    const FrontLineTable moved = with(with(sample(), 0, 1, {-4, 300, 0}), 1, 2, {250, 50, 1});
    write("a.dat", encoded(sample()));
    write("b.dat", encoded(moved));
    // The patch goes to the file p.json, which the calls below apply. As with diff, status 1 means
    // that differences were found and 0 that there were none.
    const Outcome made = run({"diff", "--json", "a.dat", "b.dat"}, {{}, false, "p.json"});
    ASSERT_EQ(made.status, 1) << made.err.toStdString();
    EXPECT_EQ(run({"diff", "--json", "a.dat", "a.dat"}).status, 0);

    // In place: the bytes after the record area and the mode stay.
    write("target.dat", encoded(sample()) + "the tail");
    ::chmod(QFile::encodeName(path("target.dat")).constData(), 0640);
    const Outcome applied = run({"apply", "p.json", "target.dat"});
    EXPECT_EQ(applied.status, 0) << applied.err.toStdString();
    EXPECT_EQ(read("target.dat"), encoded(moved) + "the tail");
    struct stat info {};
    ::stat(QFile::encodeName(path("target.dat")).constData(), &info);
    // The mask keeps the permission bits and drops the file type that st_mode also holds.
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // Into OUT, the patch from standard input: FILE stays, OUT gets it whole with the change.
    write("source.dat", encoded(sample()) + "tail");
    EXPECT_EQ(run({"apply", "-", "source.dat", "out.dat"}, {"p.json"}).status, 0);
    EXPECT_EQ(read("out.dat"), encoded(moved) + "tail");
    EXPECT_EQ(read("source.dat"), encoded(sample()) + "tail");
    // With "-" as OUT the whole new file goes to standard output, with the bytes after the record
    // area.
    EXPECT_EQ(run({"apply", "p.json", "source.dat", "-"}).out, encoded(moved) + "tail");

    // A file that does not hold what the patch expects: refused whole, nothing written.
    const QByteArray other = encoded(with(sample(), 0, 1, {-7, 300, 0})) + "tail";
    write("other.dat", other);
    const QStringList before = entriesOf(temp.path());
    const Outcome refused = run({"apply", "p.json", "other.dat"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "frntline: line 1, point 02: the patch expects (-5, 300) where the file holds "
              "(-7, 300); nothing was written\n");
    EXPECT_EQ(read("other.dat"), other);
    EXPECT_EQ(run({"apply", "p.json", "other.dat", "new.dat"}).status, 1);
    // Compares the whole listing, so neither new.dat nor a temporary file may be left behind by
    // the refused calls.
    EXPECT_EQ(entriesOf(temp.path()), before);
}

TEST_F(Teamwork, RenderCompareDrawsBothVersionsRingsWhatMovedAndSaysWhichIsWhich) {
    FrontLineTable old;
    old.at(0, 0) = {100, 100, 1};
    old.at(0, 1) = {300, 100, 1};
    old.at(0, 2) = {400, 250, 1};
    // The first point stays, the second moves far and the third by one unit, which is too little
    // to see without a mark.
    FrontLineTable now = old;
    now.at(0, 1) = {300, 200, 1};  // moved 100 down
    now.at(0, 2) = {401, 250, 1};  // moved one unit
    write("old.dat", encoded(old));
    write("new.dat", encoded(now));
    ASSERT_EQ(run({"render", "--compare", "old.dat", "new.dat", "both.png"}).status, 0);
    const QImage both(path("both.png"));
    // Two pixels a grid unit by default, and the margin of 20.
    ASSERT_EQ(both.size(), QSize(1320, 680));
    const auto at = [](int x, int y) { return QPoint(20 + 2 * x, 20 + 2 * y); };
    // The old line runs level at y = 100 from x = 100 to 300; the new one falls from (100, 100) to
    // (300, 200) and so passes (200, 150). The move itself is the upright from (300, 100) to (300,
    // 200).
    EXPECT_EQ(both.pixel(at(200, 100)), qRgb(208, 64, 48));  // the old segment, in red
    EXPECT_EQ(both.pixel(at(200, 150)), qRgb(0, 80, 208));   // the new one, in blue
    EXPECT_EQ(both.pixel(at(300, 150)), qRgb(0, 0, 0));      // the move, in black
    EXPECT_EQ(both.pixel(at(500, 300)), qRgb(192, 192, 192));
    // The move of one unit is ringed: black six pixels beside its new place, where no line is.
    const QPoint ringed = at(401, 250);
    int black = 0;
    for (int dx = -8; dx <= 8; ++dx) {
        for (int dy = -8; dy <= 8; ++dy) {
            // The limit of 60 leaves out the drawn lines: qGray gives 111 for the old red and 72
            // for the new blue, so only the black mark is counted.
            black += qGray(both.pixel(ringed + QPoint(dx, dy))) < 60 ? 1 : 0;
        }
    }
    EXPECT_GT(black, 20) << "no ring around the point that moved one unit";
    // The legend in the top margin: red, blue and black on white.
    QSet<QRgb> legend;
    for (int x = 20; x < 200; ++x) {
        for (int y = 2; y < 18; ++y) {
            legend.insert(both.pixel(x, y));
        }
    }
    for (const QRgb c : {qRgb(208, 64, 48), qRgb(0, 80, 208), qRgb(0, 0, 0)}) {
        EXPECT_TRUE(legend.contains(c)) << std::hex << c;
    }
    ASSERT_EQ(run({"render", "--compare", "--scale", "1", "old.dat", "new.dat", "one.png"}).status,
              0);
    // 640 + 40 by 320 + 40: the margin keeps its 20 pixels at any scale tried here.
    EXPECT_EQ(QImage(path("one.png")).size(), QSize(680, 360));

    const Outcome svg =
        run({"render", "--compare", "--line", "1", "--format", "svg", "old.dat", "new.dat", "-"});
    ASSERT_EQ(svg.status, 0) << svg.err.toStdString();
    EXPECT_TRUE(svg.out.contains("<g id=\"old-line-1\" stroke=\"#d04030\""));
    EXPECT_TRUE(svg.out.contains("<g id=\"line-1\" stroke=\"#0050d0\""));
    // The same move in pixels: x is 20 + 2 * 300 = 620, and y goes from 20 + 2 * 100 = 220 to 20 +
    // 2 * 200 = 420, with the ring round the new place.
    EXPECT_TRUE(
        svg.out.contains("<g id=\"moved\" stroke=\"#000000\" stroke-width=\"1\" fill=\"none\">\n"
                         "<line x1=\"620\" y1=\"220\" x2=\"620\" y2=\"420\"/>\n"
                         "<circle cx=\"620\" cy=\"420\" r=\"6\"/>\n"))
        << svg.out.toStdString();
    EXPECT_TRUE(svg.out.contains(">old</text>") && svg.out.contains(">new</text>") &&
                svg.out.contains(">moved</text>"));
    // Three calls refused as wrong usage: a single version to compare, standard input named for
    // both versions, and a scale of 9.
    EXPECT_EQ(run({"render", "--compare", "old.dat", "both.svg"}).status, 2);
    EXPECT_EQ(run({"render", "--compare", "-", "-", "both.svg"}).status, 2);
    EXPECT_EQ(run({"render", "--scale", "9", "old.dat", "big.png"}).status, 2);

    // A point put in and another taken out: a square round the new one, a cross over the one
    // gone, and no ring round the points that only moved on in the line.
    FrontLineTable shifted;
    // The point (300, 100) goes from slot 1 to slot 2. A comparison slot by slot would call it
    // moved, so the versions have to be matched as sequences.
    shifted.at(0, 0) = {100, 100, 1};
    shifted.at(0, 1) = {200, 50, 1};  // inserted
    shifted.at(0, 2) = {300, 100, 1};
    write("shifted.dat", encoded(shifted));  // and (400, 250) deleted
    const Outcome marks =
        run({"render", "--compare", "--format", "svg", "old.dat", "shifted.dat", "-"});
    ASSERT_EQ(marks.status, 0) << marks.err.toStdString();
    EXPECT_FALSE(marks.out.contains("<g id=\"moved\"")) << marks.out.toStdString();
    // (200, 50) lies at pixel (420, 120), and the square reaches 6 to each side: from 414, 114
    // with a width of 12.
    EXPECT_TRUE(
        marks.out.contains("<g id=\"inserted\" stroke=\"#000000\" stroke-width=\"1\" "
                           "fill=\"none\">\n<rect x=\"414\" y=\"114\" width=\"12\" "
                           "height=\"12\"/>\n</g>\n"))
        << marks.out.toStdString();
    // (400, 250) lies at pixel (820, 520), so the arms of the cross run from 814 to 826 and from
    // 514 to 526.
    EXPECT_TRUE(
        marks.out.contains("<g id=\"deleted\" stroke=\"#000000\" stroke-width=\"1\" "
                           "fill=\"none\">\n<path d=\"M 814 514 L 826 526 M 814 526 L "
                           "826 514\"/>\n</g>\n"))
        << marks.out.toStdString();
    EXPECT_TRUE(marks.out.contains(">inserted</text>") && marks.out.contains(">deleted</text>"));

    // A merge's three versions: the base grey under ours and theirs, each side's changes from
    // the base marked, and the legend naming the three.
    const Outcome merge =
        run({"render", "--compare", "--format", "svg", "old.dat", "new.dat", "shifted.dat", "-"});
    ASSERT_EQ(merge.status, 0) << merge.err.toStdString();
    for (const char* group :
         {"<g id=\"base-line-1\" stroke=\"#969696\"", "<g id=\"ours-line-1\" stroke=\"#00823c\"",
          "<g id=\"theirs-line-1\" stroke=\"#aa3c96\"", "<g id=\"moved\"", "<g id=\"inserted\"",
          "<g id=\"deleted\"", ">base</text>", ">ours</text>", ">theirs</text>"}) {
        EXPECT_TRUE(merge.out.contains(group)) << group;
    }
    EXPECT_FALSE(merge.out.contains(">old</text>"));
    // Standard input can be read for one version only, with three versions as with two.
    EXPECT_EQ(run({"render", "--compare", "-", "-", "new.dat", "both.svg"}).status, 2);
    ASSERT_EQ(run({"render", "--compare", "old.dat", "shifted.dat", "marks.png"}).status, 0);
    const QImage marked(path("marks.png"));
    EXPECT_EQ(marked.pixel(at(200, 50) + QPoint(6, 0)), qRgb(0, 0, 0));  // the square's side
    EXPECT_LT(qGray(marked.pixel(at(400, 250) + QPoint(5, -5))), 100);   // the cross's arm
}

TEST_F(Teamwork, RenderPlacesAPictureByItsWorldFile) {
    // earth.jpg, 200 x 100 pixels of green, and a world file that puts it into the left half
    // of the map area: 1.6 grid units a pixel, its top-left pixel's centre at (0.8, 1.6).
    QImage earth(200, 100, QImage::Format_RGB32);
    // One flat colour, so a pixel of the drawing tells only whether the picture covers that place.
    earth.fill(qRgb(0, 160, 0));
    ASSERT_TRUE(earth.save(path("earth.jpg"), "JPG", 100));
    // The lines of a world file are the x size of a pixel, two rotations, the y size, and the
    // centre of the top-left pixel. 200 * 1.6 and 100 * 3.2 both give 320, so the picture fills
    // 320 by 320 units. The y size is positive because y runs downwards here.
    write("earth.jgw", "1.6\n0\n0\n3.2\n0.8\n1.6\n");
    FrontLineTable none;
    write("f.dat", encoded(none));
    ASSERT_EQ(run({"render", "--background", "earth.jpg", "f.dat", "placed.png"}).status, 0);
    const QImage placed(path("placed.png"));
    // Limits instead of an exact colour, since JPEG may shift it a little.
    const auto green = [](QRgb c) { return qGreen(c) > 120 && qRed(c) < 60 && qBlue(c) < 60; };
    EXPECT_TRUE(green(placed.pixel(20 + 100, 20 + 160)));              // the left half
    // This drawing has one pixel a grid unit, so the place is x = 500, beyond the picture's edge
    // at 320.
    EXPECT_EQ(placed.pixel(20 + 500, 20 + 160), qRgb(192, 192, 192));  // the right half: the map
    EXPECT_EQ(placed.pixel(5, 5), qRgb(255, 255, 255));                // no picture in the margin
    // Without a world file the picture is stretched over the whole map area.
    QFile::remove(path("earth.jgw"));
    // The same place that showed bare map before is now covered.
    ASSERT_EQ(run({"render", "--background", "earth.jpg", "f.dat", "stretched.png"}).status, 0);
    EXPECT_TRUE(green(QImage(path("stretched.png")).pixel(20 + 500, 20 + 160)));
    // One that is no world file is refused with the reason.
    write("earth.jgw", "one\n");
    const Outcome refused = run({"render", "--background", "earth.jpg", "f.dat", "x.png"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(refused.err.contains("earth.jgw\" is not one")) << refused.err.toStdString();
    // A picture that cannot be placed stops the drawing before any output exists.
    EXPECT_FALSE(QFile::exists(path("x.png")));
}

TEST_F(Teamwork, RenderReadsAPictureLargerThanQtLetsOneReadAndPlacesItByItsWorldFile) {
    // 15000 x 7500 pixels, read at half that; the world file counts the picture's own pixels
    // and lays it over the whole map area.
    write("large.jpg", halvesJpeg({15000, 7500}));
    // 15000 * 0.0426666667 is 640 and 7500 times the same is 320, the whole map area; the centre
    // of the first pixel is at half that step. Applied to the halved picture, the same numbers
    // would cover only 320 by 160 units.
    write("large.jgw", "0.0426666667\n0\n0\n0.0426666667\n0.0213333333\n0.0213333333\n");
    write("f.dat", encoded(FrontLineTable{}));
    const Outcome drawn = run({"render", "--background", "large.jpg", "f.dat", "large.png"});
    EXPECT_EQ(drawn.status, 0);
    // Reading the picture at a reduced size is no reason for a warning.
    EXPECT_EQ(drawn.err, "");
    const QImage png(path("large.png"));
    EXPECT_TRUE(isDark(png.pixel(20 + 100, 20 + 160)));
    EXPECT_TRUE(isLight(png.pixel(20 + 600, 20 + 300)));  // the far corner: placed whole
    const Outcome svg = run({"render", "--background", "large.jpg", "f.dat", "large.svg"});
    EXPECT_EQ(svg.status, 0);
    // The SVG holds the picture at the size it was read, half of 15000 by 7500.
    EXPECT_TRUE(read("large.svg").contains("width=\"7500\" height=\"3750\""));
}

TEST_F(Teamwork, RenderAndCheckReadTheMapFileThatTheEditorWritesAndItsSchemaHoldsIt) {
    write("a.dat", encoded(FrontLineTable{}));
    ASSERT_TRUE(QDir(temp.path()).mkdir("maps"));
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(picture.save(path("maps/map.png")));
    // Over the left half of the map area, as the editor writes it.
    ScenarioMap map;
    map.picture = path("maps/map.png");
    // 64 pixels of 5 units and 32 pixels of 10 units are 320 each way, the left half of the map
    // area.
    map.place = WorldFile::placeOf({5, 0, 0, 10, 0, 0});
    // No b.dat is created in this test, and the check further down still ends with status 0.
    map.references = {{path("b.dat"), false, 30}};
    const Result<QByteArray> written = MapFile::format(map, path("a.dat"));
    ASSERT_TRUE(written);
    // The file's own name with .korvane added. The commands below find it by that name alone;
    // nothing on their command line mentions it.
    write("a.dat.korvane", *written);
    const QRgb green = qRgb(10, 200, 30);
    const Outcome drawn = run({"render", "a.dat", "drawn.png"});
    ASSERT_EQ(drawn.status, 0) << drawn.err.toStdString();
    EXPECT_EQ(drawn.err, "");
    // An exact colour can be asked for because the picture is a PNG of one colour. The place (100,
    // 100) lies under it, and x = 500 lies to its right.
    EXPECT_EQ(QImage(path("drawn.png")).pixel(20 + 100, 20 + 100), green);
    EXPECT_NE(QImage(path("drawn.png")).pixel(20 + 500, 20 + 100), green);
    ASSERT_EQ(run({"render", "--no-map-file", "a.dat", "plain.png"}).status, 0);
    EXPECT_NE(QImage(path("plain.png")).pixel(20 + 100, 20 + 100), green);
    EXPECT_EQ(run({"check", "a.dat"}).status, 0);

    // The schema takes what the editor writes, and refuses what the editor refuses.
    if (program("/usr/bin/python3", {"-c", "import jsonschema"}).status == 0) {
        EXPECT_EQ(validated("korvane-map.schema.json", *written).out, "ok\n");
        EXPECT_EQ(validated("korvane-map.schema.json", R"({"version": 1})").out, "ok\n");
        for (const char* refused :
             {R"({"version": 2})", R"({"grid": true})", R"({"version": 1, "snap": {"step": 3}})",
              R"({"version": 1, "picture": {"path": "a.png", "place": [1]}})",
              R"({"version": 1, "picture": {"opacity": 50}})", R"({"version": 1, "pictures": {}})",
              R"({"version": 1, "references": [{"shown": true}]})",
              R"({"version": 1, "references": [{"path": "b.dat", "opacity": 101}]})"}) {
            // The third argument is the name that starts the message. Checking the program's own
            // reader and the schema on the same text keeps the two from drifting apart.
            EXPECT_TRUE(MapFile::parse(refused, path("a.dat"), "m").error().startsWith("m:"))
                << refused;
            EXPECT_TRUE(validated("korvane-map.schema.json", refused).out.startsWith("refused:"))
                << refused;
        }
    }

    // A map file that is not valid: render says so and draws the lines; check names it.
    write("a.dat.korvane", R"({"version": 1, "grid": 1})");
    // The column 24 is where the value 1 stands, not its name. For a drawing the fault is only a
    // warning and the status stays 0, while for check it is a finding with status 1.
    const Outcome warned = run({"render", "a.dat", "warned.png"});
    EXPECT_EQ(warned.status, 0);
    EXPECT_EQ(warned.err,
              "frntline: a.dat.korvane:1:24: the map file's \"grid\" must be true or false, not a "
              "number; the lines are drawn without its picture\n");
    const Outcome checked = run({"check", "a.dat"});
    EXPECT_EQ(checked.status, 1);
    EXPECT_EQ(checked.out,
              "a.dat: a.dat.korvane:1:24: the map file's \"grid\" must be true or false, not a "
              "number\na.dat: 1 finding\n");
    // One whose picture is gone.
    write("a.dat.korvane", R"({"version": 1, "picture": {"path": "maps/gone.png"}})");
    // The relative path of the map file is resolved against the folder of a.dat, so the message
    // shows the full one.
    EXPECT_EQ(run({"check", "a.dat"}).out, "a.dat: the map file names the picture \"" +
                                               path("maps/gone.png") +
                                               "\", which is not there\na.dat: 1 finding\n");
}

TEST_F(Teamwork, TheSchemaAcceptsEveryDumpAndRefusesWhatBuildRefuses) {
    const Ran probe = program("/usr/bin/python3", {"-c", "import jsonschema"});
    if (probe.status != 0) {
        GTEST_SKIP() << "python3-jsonschema is not installed (scripts/setup installs it)";
    }
    const auto validate = [this](const QByteArray& json, bool perLine) {
        return validated("frontlines.schema.json", json, perLine);
    };
    FrontLineTable full;
    for (int line = 0; line < 20; ++line) {
        for (int k = 0; k < 29; ++k) {
            // All 20 lines of 29 points, starting at the lowest x and the highest y the file can
            // hold. No slot is empty, so the dump has to get by without an end mark.
            full.at(line, k) = {qint16(-8032 + line), qint16(8511 - k), qint16(k % 2)};
        }
    }
    write("full.dat", encoded(full));
    write("a.dat", encoded(sample()));
    write("empty.dat", encoded({}));
    // Several files without --compact make one JSON document, and with it one document a line.
    // perLine tells the validator which of the two to expect.
    const struct {
        QStringList args;
        bool perLine;
    } dumps[] = {
        {{"dump", "--json", "a.dat"}, false},
        {{"dump", "--json", "full.dat"}, false},
        {{"dump", "--json", "--compact", "empty.dat"}, false},
        {{"dump", "--json", "a.dat", "full.dat", "empty.dat"}, false},
        {{"dump", "--json", "--compact", "a.dat", "full.dat", "empty.dat"}, true},
    };
    for (const auto& d : dumps) {
        const Outcome o = run(d.args);
        ASSERT_EQ(o.status, 0) << d.args.join(' ').toStdString();
        EXPECT_EQ(validate(o.out, d.perLine).out, "ok\n") << d.args.join(' ').toStdString();
    }
    // Every compact line of several files builds the file it names.
    const Outcome lines = run({"dump", "--json", "--compact", "a.dat", "full.dat"});
    const QList<QByteArray> docs = lines.out.trimmed().split('\n');
    // The final line break is trimmed first, or the split would yield an empty third document.
    ASSERT_EQ(docs.size(), 2);
    write("line2.json", docs[1]);
    ASSERT_EQ(run({"build", "line2.json", "again.dat"}).status, 0);
    // Compared byte by byte: dumping and building again loses nothing, even for a full table at
    // the edge of the range.
    EXPECT_EQ(read("again.dat"), read("full.dat"));

    // What the schema refuses, build refuses too.
    const char* refused[] = {
        R"({"lines": [{"line": 0, "points": []}]})",
        R"({"lines": [{"line": 21, "points": []}]})",
        R"({"lines": [{"line": 1.5, "points": []}]})",
        R"({"lines": [{"line": 1}]})",
        R"({"lines": [{"line": 1, "points": [], "colour": 3}]})",
        R"({"lines": [{"line": 1, "points": [{"x": 0, "y": 0, "visible": true}]}]})",
        R"({"lines": [{"line": 1, "points": [{"x": 8192, "y": 1, "visible": true}]}]})",
        R"({"lines": [{"line": 1, "points": [{"x": 1, "y": -6433, "visible": true}]}]})",
        R"({"lines": [{"line": 1, "points": [{"x": 1, "y": 1, "visible": 1}]}]})",
        R"({"lines": [{"line": 1, "points": [{"x": 1, "y": 1}]}]})",
        R"({"lines": {}})",
        R"({"lines": [], "file": 7})",
        R"({"line": []})",
        R"([])",
    };
    for (const char* json : refused) {
        SCOPED_TRACE(json);
        EXPECT_TRUE(validate(json, false).out.startsWith("refused:"));
        write("in.json", json);
        EXPECT_EQ(run({"build", "in.json", "x.dat"}).status, 1);
    }
    QString tooMany = R"({"lines": [{"line": 1, "points": [)";
    // 30 points, one more than a line holds; otherwise the text is valid.
    for (int k = 0; k < 30; ++k) {
        tooMany += QString(k ? "," : "") + R"({"x": 1, "y": 1, "visible": true})";
    }
    tooMany += "]}]}";
    EXPECT_TRUE(validate(tooMany.toUtf8(), false).out.startsWith("refused:"));
    write("in.json", tooMany.toUtf8());
    EXPECT_EQ(run({"build", "in.json", "x.dat"}).status, 1);
    // All the refused builds above name this file, so one look at the end shows that none of them
    // wrote it.
    EXPECT_FALSE(QFile::exists(path("x.dat")));
}

TEST_F(Teamwork, BashCompletesCommandsOptionsAndFilesOfBothPrograms) {
    const QString library = "/usr/share/bash-completion/bash_completion";
    if (!QFile::exists(library) || QStandardPaths::findExecutable("bash").isEmpty()) {
        GTEST_SKIP() << "bash-completion is not installed (scripts/setup installs it)";
    }
    write("FRNTLINE.DAT", encoded(sample()));
    // Only the name matters for completion; the contents are not read as a picture.
    write("map.png", "x");
    const struct {
        const char* line;  // the words typed, the last one being completed
        const char* completions;
    } cases[] = {
        {"frntline d", "diff dump"},
        {"frntline ",
         "apply build check diff dump help merge render textconv trace --help "
         "--version"},
        {"frntline trace --a", "--along"},
        {"frntline trace --points 2", "2 20 21 22 23 24 25 26 27 28 29"},
        {"frntline dump --", "-- --compact --help --json"},
        {"frntline render --f", "--format --frames"},
        {"frntline render --an", "--animate"},
        {"frntline render --animate -o m", "map.png"},
        {"frntline render --format ", "png svg"},
        {"frntline render --sc", "--scale"},
        {"frntline render --line 2", "2 20"},
        {"frntline render --background m", "map.png"},
        {"frntline check FR", "FRNTLINE.DAT"},
        {"frntline diff -- --", ""},
        {"frntline help me", "merge"},
        {"korvane --m", "--map --merge"},
        {"korvane FR", "FRNTLINE.DAT"},
        {"korvane --map m", "map.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const QString tool = QString::fromUtf8(c.line).section(u' ', 0, 0);
        // Sets the variables that bash hands to a completion function and then calls it with the
        // command, the current word and the one before. Reading the words drops a trailing blank,
        // so an empty word is added for it: "frntline " completes word 1, which is empty. The four
        // values are put in by one call of arg(), so text in one of them is not taken for a place
        // marker.
        const QString script =
            QStringLiteral(
                "source %1; source %2/packaging/%4.bash-completion\n"
                "COMP_LINE='%3'; COMP_POINT=${#COMP_LINE}\n"
                "read -ra COMP_WORDS <<< \"$COMP_LINE\"\n"
                "[[ $COMP_LINE == *' ' ]] && COMP_WORDS+=('')\n"
                "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                "_%4 %4 \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
                "printf '%s\\n' \"${COMPREPLY[@]}\" | sort | paste -sd ' '\n")
                .arg(library, KORVANE_SOURCE_DIR, QString::fromUtf8(c.line), tool);
        const Ran r = program("bash", {"-c", script});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        // Both lists are sorted again by the same rule, since sort follows the locale. Empty parts
        // are skipped because printf writes an empty line when there are no completions.
        QStringList got = r.out.trimmed().split(u' ', Qt::SkipEmptyParts);
        QStringList want = QString::fromUtf8(c.completions).split(u' ', Qt::SkipEmptyParts);
        got.sort();
        want.sort();
        EXPECT_EQ(got, want) << r.err.toStdString();
    }
}

TEST_F(Teamwork, TwoAppliesAtOnceBothLandOrTheLoserIsTold) {
    // Two patches of different points of one file, from diff --json.
    write("base.dat", encoded(sample()));
    // The changes are on different lines of the table, so whichever patch comes second still finds
    // the values it expects.
    write("a.dat", encoded(with(sample(), 0, 0, {11, 21, 1})));
    write("b.dat", encoded(with(sample(), 1, 1, {201, 121, 0})));
    const Outcome a = run({"diff", "--json", path("base.dat"), path("a.dat")});
    const Outcome b = run({"diff", "--json", path("base.dat"), path("b.dat")});
    ASSERT_EQ(a.status, 1) << a.err.toStdString();
    ASSERT_EQ(b.status, 1) << b.err.toStdString();
    write("a.json", a.out);
    write("b.json", b.out);
    // Only starts the program, without waiting, so that two of them overlap. The caller owns the
    // process and puts it into a unique_ptr.
    const auto start = [&](const char* patch) {
        auto* p = new QProcess;
        p->setWorkingDirectory(temp.path());
        p->start(QStringLiteral(FRNTLINE), {"apply", patch, "FRNTLINE.DAT"});
        return p;
    };
    // How the two runs overlap depends on timing, so the race is tried twenty times.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // Back to the unpatched table: both patches expect the original points, and a second round
        // on the result would be refused.
        write("FRNTLINE.DAT", encoded(sample()) + "tail");
        std::unique_ptr<QProcess> first(start("a.json"));
        std::unique_ptr<QProcess> second(start("b.json"));
        ASSERT_TRUE(first->waitForFinished(20000));
        ASSERT_TRUE(second->waitForFinished(20000));
        // The record area alone, without the tail added above.
        const Result<FrontLineTable> now =
            FrontLineFormat::decode(read("FRNTLINE.DAT").left(12000));
        ASSERT_TRUE(now);
        // Each change is in the file, or its writer said why not.
        for (const auto& [process, line, slot, point] :
             {std::tuple{first.get(), 0, 0, FrontPoint{11, 21, 1}},
              std::tuple{second.get(), 1, 1, FrontPoint{201, 121, 0}}}) {
            // Either writer may lose, and which one is left open. What must not happen is a change
            // that is gone while its program reports success.
            if (now->at(line, slot) != point) {
                EXPECT_EQ(process->exitCode(), 1) << "a change lost with exit 0, line " << line + 1;
                EXPECT_FALSE(process->readAllStandardError().isEmpty());
            } else {
                EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
            }
        }
        // The bytes after the record area have to survive whichever writer came last.
        EXPECT_TRUE(read("FRNTLINE.DAT").endsWith("tail"));
    }
}

TEST_F(Teamwork, TraceWritesTheTracedLineIntoFileAndNothingElse) {
    // Two countries on a picture of 400 x 200 pixels that its world file puts over the map
    // area's left half (0.8 grid units a pixel); the boundary runs at grid y = 60 + x / 8.
    QImage regions(400, 200, QImage::Format_RGB32);
    // 400 * 0.8 = 320, so the picture spans x from 0 to 320, where the boundary runs from y = 60
    // to y = 100.
    for (int y = 0; y < regions.height(); ++y) {
        for (int x = 0; x < regions.width(); ++x) {
            // Antialiased: each pixel's share of the south, from 8 x 8 samples.
            double south = 0;
            for (int s = 0; s < 64; ++s) {
                // s % 8 is the column and s / 8, a whole-number division, the row of the sample;
                // adding 0.5 takes the middle of its cell. Each sample south of the boundary adds
                // 1/64, so a pixel cut in half gets a share of about 0.5.
                const double gx = 0.8 * (x + (s % 8 + 0.5) / 8);
                const double gy = 0.8 * (y + (s / 8 + 0.5) / 8);
                south += gy < 60 + gx / 8 ? 0 : 1.0 / 64;
            }
            // Blends from (230, 200, 150) in the north to (170, 200, 140) in the south, so pixels
            // on the boundary have colours in between that belong to neither region.
            regions.setPixel(x, y, qRgb(int(230 - 60 * south), 200, int(150 - 10 * south)));
        }
    }
    ASSERT_TRUE(regions.save(path("map.png")));
    // The centre of the first pixel, 0.4, is half its size, which puts the picture's corner at (0,
    // 0).
    write("map.pgw", "0.8\n0\n0\n0.8\n0.4\n0.4\n");
    QByteArray file = encoded(sample());
    file.append("tail bytes");
    write("FRNTLINE.DAT", file);
    // At x = 100 the boundary is at 60 + 100 / 8 = 72.5, so the two places, at y = 30 and y = 140,
    // lie on either side of it.
    const Outcome traced = run({"trace", "map.png", "--line", "3", "--between", "100,30", "100,140",
                                "--points", "5", "FRNTLINE.DAT"});
    ASSERT_EQ(traced.status, 0) << traced.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(traced.out)
                    .contains(QRegularExpression(
                        "^line 3 traced: 2 points, within 0\\.[0-9] map units \\(5 allowed; more "
                        "lie no closer\\)\n$")))
        << traced.out.toStdString();
    // Line 3's records alone changed: a straight boundary is its two ends, from the picture's
    // left edge to its right, visible.
    const QByteArray after = read("FRNTLINE.DAT");
    const int from = FrontLineFormat::recordOffset(2, 0);
    EXPECT_EQ(after.left(from), file.left(from));
    EXPECT_EQ(after.mid(from + FrontLineFormat::kLineBytes),
              file.mid(from + FrontLineFormat::kLineBytes));
    const Result<FrontLineTable> table = FrontLineFormat::decode(after);
    ASSERT_TRUE(table);
    // The expected ends follow from the formula of the boundary: 60 + 0 / 8 = 60 and 60 + 320 / 8
    // = 100. One unit of error is allowed, since they are read from pixels.
    EXPECT_NEAR(table->at(2, 0).x, 0, 1);
    EXPECT_NEAR(table->at(2, 0).y, 60, 1);
    EXPECT_NEAR(table->at(2, 1).x, 320, 1);
    EXPECT_NEAR(table->at(2, 1).y, 100, 1);
    EXPECT_EQ(table->at(2, 1).paint, 1);
    // The empty slot after the two points ends the line there.
    EXPECT_TRUE(table->at(2, 2).isEmpty());

    // Refusals, each in frntline's words, and the file as it was.
    write("FRNTLINE.DAT", file);
    // Status 1 stands for a request that is well formed but cannot be met, and 2 for a command
    // line that is wrong. x = 400 is beyond the picture's edge at 320; (200, 20) is north of the
    // boundary, which is at 85 there, just like (100, 30).
    const struct {
        QStringList args;
        int status;
        const char* says;
    } refusals[] = {
        {{"--line", "3", "--between", "100,30", "400,140"}, 1, "400, 140 lies outside the picture"},
        {{"--line", "3", "--between", "100,30", "200,20"}, 1, "lie in one region"},
        {{"--line", "21", "--between", "100,30", "100,140"}, 1, "there is no line 21"},
        {{"--line", "3", "--along", "100,30", "100,140"}, 1, "no line is drawn at 100, 30"},
        {{"--line", "3", "--between", "100,30", "100,140", "--points", "30"}, 2, "--points"},
        {{"--line", "3", "100,30", "100,140"}, 2, "one of --between and --along"},
        {{"--line", "3", "--between", "100;30", "100,140"}, 2, "\"100;30\" is no place"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.says);
        const Outcome refused =
            run(QStringList{"trace", "map.png"} + r.args + QStringList{"FRNTLINE.DAT"});
        EXPECT_EQ(refused.status, r.status);
        EXPECT_TRUE(refused.err.contains(r.says)) << refused.err.toStdString();
        // Every refusal has to leave the file untouched, so the cases share it without writing it
        // again.
        EXPECT_EQ(read("FRNTLINE.DAT"), file);
    }
}
