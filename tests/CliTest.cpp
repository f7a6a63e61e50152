/*
 * Runs the frntline command line and checks what its user sees: exit status, standard output,
 * standard error and the bytes of the files. Each test that needs input lays it out in a temporary
 * directory, as encoded tables, records changed byte by byte or JSON text, then calls a command
 * through run. The statuses expected are 0 for success, 1 for findings or refused JSON, and 2 for
 * bad usage or a file that cannot be read. Tests of refused input also check that no output
 * appeared or that the target kept its bytes.
 */
#include <functional>

#include <gtest/gtest.h>
#include <webp/demux.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include "RawRecord.h"
#include "TestSupport.h"

#include "frontline/FrontLineFormat.h"

namespace {

// As the program printed them, standard output as text.
struct Outcome {
    int status;
    QString out;
    QString err;
};

// GoogleTest builds a new fixture for each test, so each starts with an empty temporary directory
// and file names cannot clash between tests. write and read take names relative to that directory,
// while run passes its arguments on untouched, so a file argument has to go through path first.
class Frntline : public ::testing::Test {
  protected:
    QTemporaryDir temp;

    QString path(const QString& name) const { return temp.filePath(name); }
    static Outcome run(const QStringList& args) {
        const FrntlineRun r = runFrntline(args);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does
        // not compile in a function that has to return one.
        EXPECT_TRUE(r.finished);
        return {r.status, QString::fromUtf8(r.out), r.err};
    }
    void write(const QString& name, const QByteArray& bytes) { writeFile(path(name), bytes); }
    QByteArray read(const QString& name) { return readFile(path(name)); }
};

FrontLineTable sample() {
    FrontLineTable t;
    t.at(0, 0) = {10, 20, 1};
    t.at(0, 1) = {-5, 300, 0};
    t.at(0, 3) = {7, 7, 1};  // behind a gap: not read
    t.at(19, 0) = {640, 320, 0};
    return t;
}

// The area is 20 lines of 30 records of 20 bytes, 12000 bytes in all, so record r of line n, both
// from 0, starts at n * 600 + r * 20.
QByteArray area(const FrontLineTable& t) {
    return encoded(t);
}

}  // namespace

TEST_F(Frntline, DumpShowsWhatTheReaderTakes) {
    QByteArray crafted = area(FrontLineTable{});
    // File X is 4 * grid X - 640, so a value between two grid steps is rounded, and a half goes to
    // the even neighbour: -638 is 0.5 and reads as 0, -634 is 1.5 and reads as 2, -630 is 2.5 and
    // reads as 2. File Y -7040 is grid 0. The last two fields are the halves of one paint number:
    // 1 + 1 * 65536 = 65537.
    const auto point = [](int fileX, int paint) {
        return RawRecord{0, qint16(fileX), 0, -7040, -1, -1, qint16(paint), 1}.bytes();
    };
    putRecord(crafted, 1, 0, point(-638, 1));  // paint 65537: visible
    putRecord(crafted, 1, 1, point(-634, 2));
    putRecord(crafted, 1, 2, point(-630, 256));
    // The dump is expected to stop here after three points, although the eighteen bytes behind the
    // FF FF are not those of a regular end record.
    putRecord(crafted, 1, 3, QByteArray(2, '\xff') + QByteArray(18, '\x31'));  // garbage end
    const struct {
        const char* name;
        QByteArray bytes;
        const char* text;
        const char* json1;  // the start of the JSON, up to line 2
    } cases[] = {
        {"sample.dat", area(sample()),
         "line 1\n  01     10     20 visible\n  02     -5    300 -\nline 20\n  01    640    320 "
         "-\n",
         "{\"lines\":[{\"line\":1,\"points\":[{\"x\":10,\"y\":20,\"visible\":true},{\"x\":-5,"
         "\"y\":300,\"visible\":false}]},{\"line\":2,\"points\":[]}"},
        {"crafted.dat", crafted + QByteArray(8000, '\x42'),
         "line 2\n  01      0      0 visible\n  02      2      0 -\n  03      2      0 -\n",
         "{\"lines\":[{\"line\":1,\"points\":[]},{\"line\":2,\"points\":[{\"x\":0,\"y\":0,"
         "\"visible\":true},"},
    };
    for (const auto& c : cases) {
        write(c.name, c.bytes);
        const Outcome text = run({"dump", path(c.name)});
        EXPECT_EQ(text.status, 0) << text.err.toStdString();
        EXPECT_EQ(text.out, c.text);
        const Outcome json = run({"dump", "--json", "--compact", path(c.name)});
        EXPECT_TRUE(json.out.startsWith(c.json1)) << json.out.left(300).toStdString();
        EXPECT_TRUE(json.out.endsWith("{\"line\":20,\"points\":[" +
                                      QString(c.name == QString("sample.dat")
                                                  ? "{\"x\":640,\"y\":320,\"visible\":false}"
                                                  : "") +
                                      "]}]}\n"))
            << json.out.right(300).toStdString();
        EXPECT_EQ(read(c.name), c.bytes);  // never changed
    }
    // Less than the 12000-byte area, so there is no table to show and the status is 2. The check
    // command takes a short file differently, as a finding with status 1.
    write("short.dat", QByteArray(100, '\0'));
    const Outcome shortFile = run({"dump", path("short.dat")});
    EXPECT_EQ(shortFile.status, 2);
    EXPECT_TRUE(shortFile.err.contains("holds 100 bytes")) << shortFile.err.toStdString();
}

TEST_F(Frntline, BuildThenDumpGivesTheSameJsonAndKeepsAnOldTail) {
    const QString json =
        "{\"lines\":[{\"line\":1,\"points\":[{\"x\":10,\"y\":20,\"visible\":true},{\"x\":0,"
        "\"y\":5,\"visible\":false}]},{\"line\":2,\"points\":[]},{\"line\":3,\"points\":[]},"
        "{\"line\":4,\"points\":[]},{\"line\":5,\"points\":[]},{\"line\":6,\"points\":[]},"
        "{\"line\":7,\"points\":[]},{\"line\":8,\"points\":[]},{\"line\":9,\"points\":[]},"
        "{\"line\":10,\"points\":[]},{\"line\":11,\"points\":[]},{\"line\":12,\"points\":[]},"
        "{\"line\":13,\"points\":[]},{\"line\":14,\"points\":[]},{\"line\":15,\"points\":[]},"
        "{\"line\":16,\"points\":[]},{\"line\":17,\"points\":[]},{\"line\":18,\"points\":[]},"
        "{\"line\":19,\"points\":[]},{\"line\":20,\"points\":[{\"x\":-8032,\"y\":8511,"
        "\"visible\":true}]}]}\n";
    write("in.json", json.toUtf8());
    const QByteArray old = QByteArray(12000, '\0') + QByteArray(500, '\x7e');
    write("out.dat", old);
    const Outcome built = run({"build", path("in.json"), path("out.dat")});
    ASSERT_EQ(built.status, 0) << built.err.toStdString();
    EXPECT_EQ(read("out.dat").mid(12000), old.mid(12000));
    EXPECT_EQ(run({"dump", "--json", "--compact", path("out.dat")}).out, json);

    // Lines that the JSON does not name come out empty, and a newly made file ends with the record
    // area, without a tail.
    write("few.json", "{\"lines\":[{\"line\":7,\"points\":[{\"x\":1,\"y\":1,\"visible\":true}]}]}");
    ASSERT_EQ(run({"build", path("few.json"), path("few.dat")}).status, 0);
    FrontLineTable expected;
    expected.at(6, 0) = {1, 1, 1};
    EXPECT_EQ(read("few.dat"), area(expected));  // exactly what the editor writes
}

TEST_F(Frntline, BuildRefusesWhatTheFileCannotHoldAndWritesNothing) {
    // A line has 30 records, so 30 points would leave none for the record that ends it. The column
    // 30 in the message is the opening bracket of the points array; that it equals the count is
    // chance.
    QString tooMany = "{\"lines\":[{\"line\":2,\"points\":[";
    for (int i = 1; i <= 30; ++i) {
        tooMany += QString("%1{\"x\":%2,\"y\":1,\"visible\":true}").arg(i > 1 ? "," : "").arg(i);
    }
    tooMany += "]}]}";
    // A place in a reason is a line and a column, both counted from 1. For x 8192, column 36 is
    // the first digit of the number. For the text cut off after its tenth character, column 11 is
    // just behind the end. The misspelt key stands on the second line, so its column 35 is counted
    // from the start of that line.
    const struct {
        QByteArray json;
        const char* reason;
    } cases[] = {
        {tooMany.toUtf8(), "bad.json:1:30: line 2 has 30 points"},
        {"{\"lines\":[{\"line\":3,\"points\":[{\"x\":1,\"y\":1,\"visible\":true},{\"x\":0,\"y\":0,"
         "\"visible\":true}]}]}",
         "line 3, point 2 is at (0, 0)"},
        {"{\"lines\":[{\"line\":4,\"points\":[{\"x\":8192,\"y\":1,\"visible\":true}]}]}",
         "bad.json:1:36: line 4, point 1 \"x\" must be a whole number from -8032 to 8191"},
        {"{\"lines\":[{\"line\":4,\"points\":[{\"x\":1,\"y\":8512,\"visible\":true}]}]}",
         "line 4, point 1 \"y\""},
        {"{\"lines\":[{\"line\":4,\"points\":[{\"x\":1.5,\"y\":2,\"visible\":true}]}]}",
         "line 4, point 1 \"x\""},
        {"{\"lines\":[{\"line\":21,\"points\":[]}]}", "from 1 to 20"},
        {"{\"lines\":[{\"line\":0,\"points\":[]}]}", "from 1 to 20"},
        {"{\"lines\":[{\"line\":5,\"points\":[]},{\"line\":5,\"points\":[]}]}",
         "line 5 is given twice"},
        {"{\"lines\":[{\"line\":5,\"points\":[{\"x\":1,\"y\":1,\"visible\":1}]}]}", "\"visible\""},
        {"{\"lines\":[", "bad.json:1:11: the JSON ends where a value should be"},
        {"[1, 2]", "the document must be an object"},
        // Strict: typos, duplicates and a missing key are errors with their place.
        {"{\"lines\":[\n {\"line\":1,\"points\":[{\"x\":1,\"y\":1,\"visable\":true}]}]}",
         "bad.json:2:35: unknown key \"visable\" in line 1, point 1"},
        {"{\"lines\":[{\"line\":1,\"points\":[]}],\"lines\":[]}",
         "bad.json:1:35: duplicate key \"lines\""},
        {"{\"lines\":[{\"line\":1,\"points\":[{\"x\":1,\"y\":1}]}]}",
         "bad.json:1:31: line 1, point 1 has no \"visible\""},
        {"{\"lines\":[{\"line\":1}]}", "has no \"points\""},
        {"{\"lines\":[],\"version\":2}", "unknown key \"version\" in the document"},
        {"{\"lines\":\"none\"}", "\"lines\" must be an array, not a string"},
        {"{\"lines\":[]} x", "unexpected text after the end of the JSON"},
        // Messages that say what is wrong, whole: an escaped NUL or line break in a key, a
        // number beyond a double on either side, and a byte-order mark.
        {"{\"lines\":[],\"a\\u0000b\":1}", "unknown key \"a\\u0000b\" in the document"},
        {"{\"lines\":[],\"a\\nb\":1}", "unknown key \"a\\u000ab\" in the document"},
        // A key that begins with U+FEFF is another key, written or escaped.
        {"{\"\xEF\xBB\xBFlines\":[]}", "unknown key \"\xEF\xBB\xBFlines\" in the document"},
        {"{\"\\ufefflines\":[]}", "unknown key \"\xEF\xBB\xBFlines\" in the document"},
        {"{\"lines\":[{\"line\":1,\"points\":[{\"x\":1e-400,\"y\":1,\"visible\":true}]}]}",
         "bad.json:1:36: a number too small to read"},
        {"{\"lines\":[{\"line\":1,\"points\":[{\"x\":0.00000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "000000000000000000000000000000000000000000000000000001,\"y\":1,\"visible\":true}]}]}",
         "a number too small to read"},
        {"{\"lines\":[{\"line\":1,\"points\":[{\"x\":-1e400,\"y\":1,\"visible\":true}]}]}",
         "bad.json:1:36: a number too large to read"},
        {"\xEF\xBB\xBF{\"lines\":[]}",
         "bad.json:1:1: the JSON starts with a UTF-8 byte-order mark"},
    };
    for (const auto& c : cases) {
        write("bad.json", c.json);
        const Outcome r = run({"build", path("bad.json"), path("never.dat")});
        EXPECT_EQ(r.status, 1) << c.reason;
        EXPECT_TRUE(r.err.contains(c.reason)) << r.err.toStdString();
        EXPECT_TRUE(r.err.endsWith("; nothing was written\n")) << r.err.toStdString();
        // One line break in all, at the end: a key that holds a line break has to be shown
        // escaped, or it would spread the message over two lines.
        EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(path("never.dat"))) << c.reason;
    }
}

namespace {

// The text with each '@' a NUL byte.
QByteArray nul(const char* text) {
    // The NUL bytes are put in after the conversion, because a QByteArray made from a const char*
    // stops at the first NUL and would lose the text behind it. A text given here therefore cannot
    // hold a real '@'.
    QByteArray bytes(text);
    bytes.replace('@', '\0');
    return bytes;
}

}  // namespace

// What RFC 8259 refuses, in a table for build and in a patch for apply: each refused with its
// line and column, and nothing written.
TEST_F(Frntline, BuildAndApplyRefuseWhatJsonDoesNotAllowWithItsPlace) {
    // With a limit of 32 levels, the 33rd bracket is the first too many, and the place reported is
    // column 34, right behind it.
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    QByteArray utf16;
    // An ASCII character followed by a zero byte is little-endian UTF-16. The first of those zeros
    // is the second byte of the file, hence the place 1:2.
    for (const char c : QByteArray(R"({"lines":[]})")) {
        utf16 += c;
        utf16 += '\0';
    }
    // Each fault is put into a table and into a patch. The key points is one letter longer than
    // lines, so a fault behind it can land one column later: the second 0 of 007 is column 20 in
    // the table and 21 in the patch. A place that stops at ":1:" pins the line only. The NUL
    // behind the 12-character table is column 13.
    const struct {
        const char* what;
        QByteArray table, patch;
        const char* place;  // of the table; the patch's where it differs
        const char* patchPlace = nullptr;
    } cases[] = {
        {"a leading zero", R"({"lines":[{"line":007,"points":[]}]})",
         R"({"points":[{"line":007,"point":1,"old":null,"new":null}],"records":[]})",
         ":1:20: ", ":1:21: "},
        {"a trailing comma", R"({"lines":[1,]})", R"({"points":[1,],"records":[]})", ":1:"},
        // Columns count characters: three "é" before the place are three columns, not six.
        {"a trailing comma after non-ASCII text", R"({"ééé":[1,]})", R"({"ééé":[1,]})",
         ":1:11: syntax error"},
        {"a key given twice after non-ASCII text", R"({"ééé":1,"ééé":2})", R"({"ééé":1,"ééé":2})",
         ":1:10: duplicate key \"ééé\""},
        {"a key given twice", R"({"lines":[],"lines":[]})", R"({"points":[],"points":[]})",
         ":1:13: duplicate key \"lines\"", ":1:14: duplicate key \"points\""},
        {"UTF-16 without a byte-order mark", utf16, utf16, ":1:2: "},
        {"nesting 100,000 deep", deep, deep, ":1:34: the JSON is nested more than 32 deep"},
        {"a comment", "{\"lines\":[] /* none */}", "{/* none */\"points\":[]}", ":1:"},
        {"NaN", R"({"lines":[{"line":NaN}]})", R"({"points":[NaN]})", ":1:"},
        // The text ends where it ends: a NUL byte is no end of it, before, inside or after.
        {"a NUL after the document", nul("{\"lines\":[]}@anything {{{"),
         nul("{\"points\":[],\"records\":[]}@ x"), ":1:13: a NUL byte (00)", ":1:27: a NUL byte"},
        {"a NUL inside", nul("{\"lines\":[@]}"), nul("{\"points\":[@],\"records\":[]}"),
         ":1:11: a NUL byte", ":1:12: a NUL byte"},
        {"a NUL before", nul("@{\"lines\":[]}"), nul("@{\"points\":[],\"records\":[]}"),
         ":1:1: a NUL byte"},
    };
    // One target serves all the cases, so it has to hold the sample's bytes again after each
    // refused patch.
    write("f.dat", area(sample()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write("bad.json", c.table);
        const Outcome built = run({"build", path("bad.json"), path("never.dat")});
        EXPECT_EQ(built.status, 1);
        EXPECT_TRUE(built.err.startsWith("frntline: " + path("bad.json") + c.place))
            << built.err.toStdString();
        EXPECT_EQ(built.err.count(u'\n'), 1) << built.err.toStdString();
        EXPECT_FALSE(QFile::exists(path("never.dat")));

        write("bad.json", c.patch);
        const Outcome applied = run({"apply", path("bad.json"), path("f.dat")});
        EXPECT_EQ(applied.status, 1);
        const QString place = QString::fromUtf8(c.patchPlace ? c.patchPlace : c.place);
        EXPECT_TRUE(applied.err.startsWith("frntline: " + path("bad.json") + place))
            << applied.err.toStdString();
        EXPECT_EQ(read("f.dat"), area(sample()));
    }
}

TEST_F(Frntline, CheckReportsEachFindingWithItsExitStatus) {
    // The three things that check reports in sample are put right here, so a finding in a changed
    // copy of this area comes from the change made to it.
    FrontLineTable cleanTable = sample();
    cleanTable.at(0, 1) = {5, 300, 0};  // inside the map area
    cleanTable.at(0, 3) = {};
    cleanTable.at(19, 1) = {600, 300, 0};  // two points: a line that draws
    const QByteArray clean = area(cleanTable);
    write("clean.dat", clean);
    const Outcome ok = run({"check", path("clean.dat")});
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, path("clean.dat") + ": 0 findings\n");

    // The clean area with one record changed field by field.
    const auto mutate = [&](int line, int r, const std::function<void(RawRecord&)>& change) {
        QByteArray a = clean;
        RawRecord record = RawRecord::of(recordAt(a, line, r));
        change(record);
        putRecord(a, line, r, record.bytes());
        return a;
    };
    // One file can give several findings, so each case looks for its own text anywhere in the
    // output; sample() appears three times for its three findings.
    const struct {
        QByteArray bytes;
        const char* finding;
    } cases[] = {
        {QByteArray(11999, '\0'), "shorter than the 12000-byte record area"},
        {clean + QByteArray(10, '\0'), "10 bytes follow the record area"},
        {area(sample()),
         "line 1, point 04 (record 3, offset 60): a point stored behind the line's end: it is "
         "written, but "
         "the target program stops reading at the end and never reads it; move it up to the end "
         "or delete it [00 00 9C FD"},
        // The checks of lines that the editor's map window shows too, in the same words.
        {area(sample()),
         "line 1, point 02 (record 1, offset 20): the point at grid -5, 300 lies outside the map "
         "area (X 0 "
         "to 640, Y 0 to 320); move it inside unless that was meant"},
        {area(sample()),
         "line 20, point 01 (record 0, offset 11400): the line has a single point, which draws "
         "nothing; "
         "add a second point or delete it"},
        {[&] {
             FrontLineTable t = cleanTable;
             t.at(5, 0) = {0, 300, 1};
             t.at(5, 1) = {20, 0, 1};
             return area(t);
         }(),
         "line 1, point 01 (record 0, offset 0): line 1 crosses line 6 at grid 6.8, 197.6: fronts "
         "that "
         "cross are a design error the target program does not catch; move a point of one of "
         "them"},
        {mutate(0, 1, [](RawRecord& r) { r.yLow = 9; }),
         "line 1, point 02 (record 1, offset 20): bytes 4-5 (low half of Y) are not zero [00 00 94 "
         "FD 09 00"},
        {mutate(0, 1, [](RawRecord& r) { r.xLow = 1; }),
         "line 1, point 02 (record 1, offset 20): bytes 0-1"},
        {mutate(0, 1, [](RawRecord& r) { r.fixed1 = -256; }),
         "line 1, point 02 (record 1, offset 20): bytes 8-15"},
        {mutate(0, 1, [](RawRecord& r) { r.paintLow = 2; }), "the paint field is 2"},
        {mutate(0, 2, [](RawRecord& r) { r.paintLow = 1; }),
         "line 1, the end of the line (record 2, offset 40): the end record is not"},
        {mutate(0, 5, [](RawRecord& r) { r.xLow = 1; }),
         "line 1, point 06 (record 5, offset 100): a record behind the end"},
        {mutate(0, 1, [](RawRecord& r) { r.x = -630; }),
         "file X -630 reads as grid 2 and a save from the editor "
         "writes it back as -632"},
        {mutate(4, 0, [](RawRecord& r) { r = {0, 32126, 0, 0, -1, -1, 0, 0}; }),
         "line 5, point 01 (record 0, offset 2400): file X 32126 reads as grid 8192, which a save "
         "from the "
         "editor cannot"},
    };
    for (const auto& c : cases) {
        write("f.dat", c.bytes);
        const Outcome r = run({"check", path("f.dat")});
        EXPECT_EQ(r.status, 1) << c.finding;
        EXPECT_TRUE(r.out.startsWith(path("f.dat") + ": ")) << r.out.left(200).toStdString();
        EXPECT_TRUE(r.out.contains(c.finding)) << c.finding << "\n"
                                               << r.out.left(400).toStdString();
        // --quiet may stop at the first finding, but gives the same status.
        const Outcome quiet = run({"check", "--quiet", path("f.dat")});
        EXPECT_EQ(quiet.status, 1) << c.finding;
        EXPECT_EQ(quiet.out, "") << c.finding;
        EXPECT_EQ(read("f.dat"), c.bytes);
    }
    // A folder or a missing file cannot be read at all, and status 2 keeps that apart from the 1
    // of a file that was read and has findings.
    QDir(temp.path()).mkdir("dir.dat");
    EXPECT_EQ(run({"check", path("dir.dat")}).status, 2);
    EXPECT_EQ(run({"check", path("missing.dat")}).status, 2);
}

TEST_F(Frntline, RenderDrawsTheLinesAtTheirPlaces) {
    // The picture is the 640 by 320 map with a margin of 20 on each side, hence 680 by 360, and
    // grid (x, y) is pixel (x + 20, y + 20). The middle of the first segment, grid (200, 100), is
    // thus pixel (220, 120), and the line is two pixels thick, so row 119 has its colour too. A
    // segment with one visible end is solid; one with none is dashed.
    FrontLineTable t;
    t.at(0, 0) = {100, 100, 1};  // 1-2 solid: a visible end
    t.at(0, 1) = {300, 100, 0};
    t.at(0, 2) = {300, 250, 0};  // 2-3 dashed
    t.at(4, 0) = {500, 50, 1};
    t.at(4, 1) = {600, 50, 0};
    t.at(19, 0) = {100, 300, 1};  // line 20, the last
    t.at(19, 1) = {200, 300, 0};
    write("f.dat", area(t));
    ASSERT_EQ(run({"render", path("f.dat"), path("all.png")}).status, 0);
    QImage image(path("all.png"));
    ASSERT_EQ(image.size(), QSize(680, 360));
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));     // margin
    EXPECT_EQ(image.pixel(30, 330), qRgb(192, 192, 192));  // map area
    EXPECT_EQ(image.pixel(220, 119), qRgb(128, 128, 0));   // line 1, solid, both rows
    EXPECT_EQ(image.pixel(220, 120), qRgb(128, 128, 0));
    EXPECT_EQ(image.pixel(570, 70), qRgb(128, 0, 128));  // line 5 in its own colour
    // The segment covers rows 120 to 270, and the 120 rows scanned keep clear of both ends. The
    // counts are lower bounds, so dashes and gaps must both be there but their lengths are not
    // fixed.
    int coloured = 0, grey = 0;
    for (int y = 140; y < 260; ++y) {  // along the dashed segment x = 320
        const QRgb p = image.pixel(320, y);
        coloured += p == qRgb(128, 128, 0);
        grey += p == qRgb(192, 192, 192);
    }
    EXPECT_GT(coloured, 30);
    EXPECT_GT(grey, 20);

    ASSERT_EQ(run({"render", "--line", "5", path("f.dat"), path("five.png")}).status, 0);
    QImage five(path("five.png"));
    EXPECT_EQ(five.pixel(220, 120), qRgb(192, 192, 192));
    EXPECT_EQ(five.pixel(570, 70), qRgb(128, 0, 128));
    EXPECT_EQ(five.pixel(170, 320), qRgb(192, 192, 192));
    ASSERT_EQ(run({"render", "--line", "20", path("f.dat"), path("twenty.png")}).status, 0);
    QImage twenty(path("twenty.png"));
    EXPECT_EQ(twenty.pixel(220, 120), qRgb(192, 192, 192));
    EXPECT_EQ(twenty.pixel(170, 320), image.pixel(170, 320));
    EXPECT_NE(twenty.pixel(170, 320), qRgb(192, 192, 192)) << "line 20 is not drawn";

    ASSERT_EQ(run({"render", path("f.dat"), path("all.svg")}).status, 0);
    // The SVG uses the PNG's coordinates, margin included: grid (100, 100) to (300, 100) is
    // written as 120, 120 to 320, 120.
    const QString svg = QString::fromUtf8(read("all.svg"));
    EXPECT_TRUE(
        svg.startsWith("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"680\" height=\"360\""));
    EXPECT_TRUE(svg.contains("<line x1=\"120\" y1=\"120\" x2=\"320\" y2=\"120\"/>"));
    EXPECT_TRUE(svg.contains("<line x1=\"320\" y1=\"120\" x2=\"320\" y2=\"270\" stroke-dasharray"));
    EXPECT_TRUE(svg.contains(">5</text>"));
    EXPECT_EQ(read("f.dat"), area(t));
}

namespace {

// The frames of an animated WebP as libwebp decodes them, each with the time it ends at.
std::vector<std::pair<QImage, int>> webpFrames(const QByteArray& bytes) {
    // WebPData only points at the bytes and the decoder reads through it, so bytes has to stay
    // alive until the decoder is deleted.
    WebPData data{reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size())};
    WebPAnimDecoderOptions options;
    // This fills in the defaults, so it has to come before color_mode is set.
    WebPAnimDecoderOptionsInit(&options);
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    std::vector<std::pair<QImage, int>> frames;
    // No decoder means that libwebp did not accept the data. The list is then empty, and it is
    // short when a later frame fails, so a caller has to check the number of frames.
    if (!decoder) {
        return frames;
    }
    WebPAnimInfo info;
    WebPAnimDecoderGetInfo(decoder, &info);
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
        uint8_t* pixels = nullptr;
        int ends = 0;
        if (!WebPAnimDecoderGetNext(decoder, &pixels, &ends)) {
            break;
        }
        // This QImage borrows the decoder's buffer, which the next call overwrites and
        // WebPAnimDecoderDelete frees. Converting to another format gives the stored frame pixels
        // of its own, in the format that the test also converts the PNG pictures to.
        const QImage frame(pixels, int(info.canvas_width), int(info.canvas_height),
                           int(info.canvas_width) * 4, QImage::Format_RGBA8888);
        frames.emplace_back(frame.convertToFormat(QImage::Format_RGB32), ends);
    }
    WebPAnimDecoderDelete(decoder);
    return frames;
}

// Whether two pictures of one size are the same outside the top `margin` rows, and differ in
// them.
bool sameButTheTop(const QImage& a, const QImage& b, int margin) {
    if (a.size() != b.size()) {
        return false;
    }
    // A difference in the margin is only noted, while one below it ends the search with false. Two
    // identical pictures give false as well, which is how a frame without its name in the margin
    // is caught.
    bool topDiffers = false;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const bool same = a.pixel(x, y) == b.pixel(x, y);
            if (y < margin) {
                topDiffers = topDiffers || !same;
            } else if (!same) {
                return false;
            }
        }
    }
    return topDiffers;
}

}  // namespace

TEST_F(Frntline, RenderAnimateDrawsEachFileAsAFrameOfAnAnimatedWebP) {
    // Three scenarios of a campaign, line 1 moving east, named in the order of the frames.
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        FrontLineTable t;
        t.at(0, 0) = {qint16(100 + 100 * i), 100, 1};
        t.at(0, 1) = {qint16(150 + 100 * i), 250, 1};
        const QString name = QString("SCEN%1").arg(3 - i);  // the order given, not the names'
        ASSERT_TRUE(QDir(temp.path()).mkdir(name));
        write(name + "/FRNTLINE.DAT", area(t));
        files << path(name + "/FRNTLINE.DAT");
    }
    const Outcome made = run(QStringList{"render", "--animate", "--delay", "250"} + files +
                             QStringList{"-o", path("f.webp")});
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    const auto frames = webpFrames(read("f.webp"));
    ASSERT_EQ(frames.size(), 3U);
    ASSERT_EQ(
        run(QStringList{"render", "--animate"} + files + QStringList{"--frames", path("frames")})
            .status,
        0);
    EXPECT_EQ(QDir(path("frames")).entryList(QDir::Files),
              (QStringList{"01.png", "02.png", "03.png"}));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The decoder gives the time at which a frame ends, counted from the start of the
        // animation: 250, 500 and 750.
        EXPECT_EQ(frames[std::size_t(i)].second, 250 * (i + 1));
        // The frame is render's picture of that file, with the scenario's name in the margin.
        ASSERT_EQ(run({"render", files[i], path("one.png")}).status, 0);
        const QImage alone = QImage(path("one.png")).convertToFormat(QImage::Format_RGB32);
        // 20 is the height of the margin. Below it the pixels must match exactly, so an animation
        // stored with loss would fail here.
        EXPECT_TRUE(sameButTheTop(frames[std::size_t(i)].first, alone, 20));
        const QImage png = QImage(path(QString("frames/%1.png").arg(i + 1, 2, 10, QChar('0'))))
                               .convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(png, frames[std::size_t(i)].first);
    }
    EXPECT_NE(frames[0].first, frames[1].first);

    // A file among them that cannot be read: nothing written.
    write("broken.dat", "short");
    // The first file can be drawn and only the second, 5 bytes long, cannot; even so no output may
    // be left behind.
    const Outcome broken =
        run({"render", "--animate", files[0], path("broken.dat"), "-o", path("g.webp")});
    EXPECT_EQ(broken.status, 2);
    EXPECT_FALSE(QFile::exists(path("g.webp")));
}

TEST_F(Frntline, HelpAndUsageErrors) {
    const QString bugs =
        "Report bugs as the section \"Reporting bugs\" of Korvane's README says.\n";
    for (const char* command :
         {"dump", "check", "diff", "apply", "merge", "textconv", "build", "render"}) {
        SCOPED_TRACE(command);
        const Outcome help = run({command, "--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_TRUE(help.out.startsWith(QString("Usage: frntline %1").arg(command)));
        EXPECT_TRUE(help.out.endsWith("\n\n" + bugs)) << help.out.toStdString();
        const Outcome asked = run({"help", command});
        EXPECT_EQ(asked.status, 0);
        EXPECT_EQ(asked.out, help.out);
        const Outcome shortly = run({command, "-h"});
        EXPECT_EQ(shortly.status, 0);
        EXPECT_EQ(shortly.out, help.out);
        // A usage error is its reason and where the help is, not the whole help.
        const QString tryHelp =
            QString("\nTry 'frntline %1 --help' for more information.\n").arg(command);
        // Each command needs arguments, so none at all is as much an error as an unknown option.
        // tryHelp begins with the line break that ends the reason, so two breaks in all mean one
        // line of reason and one of advice.
        for (const QStringList& args : {QStringList{command}, QStringList{command, "--nonsense"}}) {
            const Outcome bad = run(args);
            EXPECT_EQ(bad.status, 2) << args.join(' ').toStdString();
            EXPECT_TRUE(bad.err.startsWith("frntline: ")) << bad.err.toStdString();
            EXPECT_TRUE(bad.err.endsWith(tryHelp)) << bad.err.toStdString();
            EXPECT_EQ(bad.err.count(u'\n'), 2) << bad.err.toStdString();
            EXPECT_EQ(bad.out, "");
        }
    }
    const Outcome usage = run({"--help"});
    EXPECT_EQ(usage.status, 0);
    EXPECT_TRUE(usage.out.endsWith(bugs));
    EXPECT_EQ(run({"help"}).out, usage.out);
    // These fail before a known command is settled on, so the advice names the general help.
    for (const QStringList& args :
         {QStringList{}, QStringList{"explode"}, QStringList{"help", "explode"},
          QStringList{"help", "a", "b"}}) {
        const Outcome bad = run(args);
        EXPECT_EQ(bad.status, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(bad.err.endsWith("\nTry 'frntline --help' for more information.\n"))
            << bad.err.toStdString();
        EXPECT_EQ(bad.err.count(u'\n'), 2) << bad.err.toStdString();
    }
    // The test makes none of the files named here, so the arguments have to be judged before a
    // file is opened. Status 2 also stands for a file that cannot be read, which is why the start
    // of the message is compared as well.
    const struct {
        QStringList args;
        const char* reason;
    } refusals[] = {
        {{"render", "--line", "21", "a.dat", "b.png"}, "--line takes a line number from 1 to 20"},
        {{"render", "--line", "0", "a.dat", "b.png"}, "--line takes a line number from 1 to 20"},
        {{"dump", "--jsn", "a.dat"}, "unrecognized option '--jsn'"},
        {{"render", "a.dat", "b.png", "--line"}, "option '--line' requires an argument"},
        {{"check", "-x", "a.dat"}, "invalid option -- 'x'"},
        {{"render", "a.dat", "b.gif"}, "OUT must end in .png or .svg"},
        {{"render", "--compare", "a.dat", "b.png"}, "render --compare takes OLD, NEW and OUT"},
        {{"render", "--animate", "a.dat"},
         "render --animate takes FILE... and -o OUT or --frames DIR"},
        {{"render", "--animate", "a.dat", "-o", "a.gif"}, "-o OUT must end in .webp"},
        {{"render", "--animate", "--delay", "0", "a.dat", "-o", "a.webp"},
         "--delay takes the milliseconds a frame shows, from 1 to 60000"},
        {{"render", "--delay", "5", "a.dat", "b.png"},
         "-o, --delay and --frames are for --animate"},
        {{"dump", "--compact", "a.dat"}, "dump takes FILE..., and --compact only with --json"},
        {{"diff", "-", "-"}, "A and B cannot both be standard input"},
        {{"diff", "--bytes", "--json", "a.dat", "b.dat"}, "--bytes is for the text form"},
        {{"apply", "-", "-"}, "PATCH and FILE cannot both be standard input"},
        {{"apply", "p.json", "-"}, "FILE '-' needs OUT"},
        {{"merge", "a", "-", "b"}, "merge reads and writes files, not '-'"},
        {{"textconv", "a", "b"}, "textconv takes one FILE"},
        {{"build", "a.json"}, "build takes JSON and OUT"},
    };
    for (const auto& r : refusals) {
        const Outcome bad = run(r.args);
        EXPECT_EQ(bad.status, 2) << r.reason;
        EXPECT_TRUE(bad.err.startsWith(QString("frntline: ") + r.reason)) << bad.err.toStdString();
    }
}
