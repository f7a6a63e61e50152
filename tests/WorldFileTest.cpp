// World files: the name beside each kind of picture, the six numbers read and written back,
// the refusals that say why, and a world file found beside its picture (or none).
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "TestSupport.h"
#include "frontline/WorldFile.h"

// The table keeps the first and last letters of a three- or four-letter picture ending and adds w,
// in the ending's own case: tiff gives tfw, TIF gives TFW. Only the last ending counts, and webp
// or no ending at all gives wld.
TEST(WorldFile, IsNamedAsGdalNamesIt) {
    const struct {
        const char* picture;
        const char* world;
    } cases[] = {
        {"earth.jpg", "earth.jgw"},
        {"earth.jpeg", "earth.jgw"},
        {"maps/earth.png", "maps/earth.pgw"},
        {"EARTH.TIF", "EARTH.TFW"},
        {"a.b.tiff", "a.b.tfw"},
        {"earth.webp", "earth.wld"},
        {"/x/earth", "/x/earth.wld"},
        {"./e.jpg", "./e.jgw"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WorldFile::nameFor(QString::fromUtf8(c.picture)), QString::fromUtf8(c.world))
            << c.picture;
    }
}

TEST(WorldFile, SixNumbersAreReadWrittenBackAndRefusedWithTheReason) {
    // The last two numbers are half of 0.3125, which puts the outer corner of the first pixel at
    // exactly 0, 0.
    const WorldFile::Place place{0.3125, 0, 0, 0.3125, 0.15625, 0.15625};
    const QByteArray text = WorldFile::format(place);
    EXPECT_EQ(text, "0.3125\n0\n0\n0.3125\n0.15625\n0.15625\n");
    // Every number reads back as the very double it was: tiny, huge, of 15 and of 17
    // significant digits, and a turned picture's.
    for (const WorldFile::Place& p : {
             WorldFile::Place{1e-11, 0, 0, -1e-11, 5e-12, 7e-12},
             WorldFile::Place{1e300, 0, 0, -1e300, 1e300, -1e300},
             WorldFile::Place{1e-200, 1e200, -1e200, 1e-200, 3, 4},
             WorldFile::Place{0.1 + 0.2, 0, 0, 123456789012345.0, 0.30000000000000004, 2.5},
             WorldFile::Place{0.1999786365, 0.2, -0.2, 0.1999786365, 12.3456789012345, -0.078},
         }) {
        // The comparison is exact, with no tolerance: 0.1 + 0.2 needs all 17 digits, and a format
        // that stopped at 15 would read back as 0.3, a different double.
        const Result<WorldFile::Place> again = WorldFile::parse(WorldFile::format(p));
        ASSERT_TRUE(again) << WorldFile::format(p).toStdString();
        EXPECT_EQ(*again, p) << WorldFile::format(p).toStdString();
    }
    const Result<WorldFile::Place> back = WorldFile::parse(text);
    ASSERT_TRUE(back) << back.error().toStdString();
    EXPECT_EQ(*back, place);
    // Windows line ends and an empty line at the end are accepted, though a seventh line with a
    // number on it is refused below.
    EXPECT_TRUE(WorldFile::parse("1\r\n0\r\n0\r\n-1\r\n10.5\r\n20\r\n\r\n"));
    // The corner of pixel (0, 0) lies half a pixel before its centre, in either direction.
    const WorldFile::Corners corners = WorldFile::cornersOf(place);
    // 0.15625 - 0.3125 / 2 = 0 on both axes; the four size and turn numbers stay as they are.
    EXPECT_EQ(corners, (WorldFile::Corners{0.3125, 0, 0, 0.3125, 0, 0}));
    EXPECT_EQ(WorldFile::placeOf(corners), place);
    // With a turn, both pixel directions shift the corner, so a conversion that halved only the
    // two sizes in one direction would not come back to the same place. Halves are exact in a
    // double, so equality can be asked for.
    const WorldFile::Place turned{2, 1, -1, 2, 10, 20};
    EXPECT_EQ(WorldFile::placeOf(WorldFile::cornersOf(turned)), turned);
    const struct {
        const char* text;
        const char* why;
    } refused[] = {
        {"1\n0\n0\n1\n0\n", "it holds 5 lines"},
        {"1\n0\n0\n1\n0\n0\n7\n", "it holds 7 lines"},
        {"1\n0\nzero\n1\n0\n0\n", "line 3, \"zero\", is not a number"},
        {"1\n0\n0\nnan\n0\n0\n", "line 4, \"nan\", is not a number"},
        {"0\n0\n0\n1\n0\n0\n", "its pixels have no size"},
    };
    // Only the start of each reason is compared. The nan row matters because common number parsers
    // accept that word, and the last row is refused although its fourth number is 1: a width of 0
    // is enough to leave the pixels without area.
    for (const auto& r : refused) {
        const Result<WorldFile::Place> p = WorldFile::parse(r.text);
        ASSERT_FALSE(p) << r.text;
        EXPECT_TRUE(p.error().startsWith(QString::fromUtf8(r.why))) << p.error().toStdString();
    }
}

TEST(WorldFile, IsFoundBesideItsPictureOrIsNot) {
    QTemporaryDir temp;
    const QString picture = temp.filePath("earth.jpg");
    // The answer has two layers: an error when a world file is there but cannot be used, and an
    // empty optional when there is none. Having none is therefore a success, and a found place is
    // reached with two stars.
    const auto none = WorldFile::readBeside(picture);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_value());
    const WorldFile::Place place{0.5, 0, 0, 0.5, 0.25, 0.25};
    ASSERT_TRUE(WorldFile::writeBeside(picture, place));
    EXPECT_EQ(readFile(temp.filePath("earth.jgw")), WorldFile::format(place));
    const auto found = WorldFile::readBeside(picture);
    ASSERT_TRUE(found) << found.error().toStdString();
    EXPECT_EQ(**found, place);
    // Written again with fewer digits: none of the longer one's bytes are left behind.
    const WorldFile::Place shorter{1, 0, 0, 1, 0, 0};
    // Guards the test itself: the new text is 12 bytes against 22, so an overwrite that did not
    // shorten the file would leave 10 old bytes behind and fail the next check.
    ASSERT_LT(WorldFile::format(shorter).size(), WorldFile::format(place).size());
    ASSERT_TRUE(WorldFile::writeBeside(picture, shorter));
    EXPECT_EQ(readFile(temp.filePath("earth.jgw")), WorldFile::format(shorter));
    EXPECT_EQ(**WorldFile::readBeside(picture), shorter);
    // The longer place is put back so that the read through the .wld name cannot be mistaken for
    // the shorter one.
    ASSERT_TRUE(WorldFile::writeBeside(picture, place));
    // The .wld name is read where the picture's own is missing.
    QFile::rename(temp.filePath("earth.jgw"), temp.filePath("earth.wld"));
    EXPECT_EQ(**WorldFile::readBeside(picture), place);
    // One that is there but is no world file says so.
    writeFile(temp.filePath("earth.jgw"), "not numbers");
    // The good earth.wld from the rename still lies beside the picture, yet the result is an
    // error: a bad file under the picture's own name is reported, not passed over for the other
    // name. Text without a line end counts as one line.
    const auto garbled = WorldFile::readBeside(picture);
    ASSERT_FALSE(garbled);
    EXPECT_TRUE(garbled.error().contains("earth.jgw\" is not one: it holds 1 lines"))
        << garbled.error().toStdString();
    QFile::remove(temp.filePath("earth.jgw"));
    // The file had to be removed first, since a folder cannot be made under a name in use. Again
    // the earth.wld does not hide the problem.
    QDir(temp.path()).mkdir("earth.jgw");
    const auto folder = WorldFile::readBeside(picture);
    ASSERT_FALSE(folder);
    EXPECT_TRUE(folder.error().contains("it is not a regular file"))
        << folder.error().toStdString();
}

TEST(WorldFile, WhatIsAtItsNameIsToldBeforeItIsWrittenOver) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString dir = temp.path();
    writeFile(dir + "/world.pgw", "1\n0\n0\n1\n0.5\n0.5\n");
    writeFile(dir + "/notes.pgw", "two\nlines\n");
    writeFile(dir + "/linked.pgw", "1\n0\n0\n1\n0.5\n0.5\n");
    // Both names now lead to one file with a link count of 2. Its content is a good world file, so
    // the refusal can come only from the second name.
    ASSERT_EQ(::link(QFile::encodeName(dir + "/linked.pgw").constData(),
                     QFile::encodeName(dir + "/other.pgw").constData()),
              0);
    ASSERT_TRUE(QDir(dir).mkdir("folder.pgw"));
    // An ordinary open of a pipe for reading waits for a writer, and there is none here, so atName
    // has to recognise it without such a wait or the test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "/pipe.pgw").constData(), 0600), 0);
    using Kind = WorldFile::AtName::Kind;
    // The text is empty where nothing stands in the way, a bare reason for a file with other
    // content, and a full sentence with the path for a refusal.
    const struct {
        const char* name;
        Kind kind;
        QString what;
    } cases[] = {
        {"none.pgw", Kind::Nothing, ""},
        {"world.pgw", Kind::WorldFile, ""},
        {"notes.pgw", Kind::OtherFile,
         "it holds 2 lines, and a world file holds six numbers, one a line"},
        {"linked.pgw", Kind::Refused,
         "\"" + dir +
             "/linked.pgw\" has 2 names (hard links); a world file is written whole, "
             "as a new file in its place, which would part it from the others"},
        {"folder.pgw", Kind::Refused, "\"" + dir + "/folder.pgw\" is a folder, not a world file"},
        {"pipe.pgw", Kind::Refused, "\"" + dir + "/pipe.pgw\" is a pipe (FIFO), not a world file"},
    };
    for (const auto& c : cases) {
        const WorldFile::AtName at = WorldFile::atName(dir + "/" + c.name);
        // Both fields are compared whole, so a change in the wording of a message has to be made
        // here too.
        EXPECT_EQ(at.kind, c.kind) << c.name;
        EXPECT_EQ(at.what, c.what) << c.name;
    }
}
