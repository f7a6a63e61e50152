// World files: the name beside each kind of picture, the six numbers read and written back,
// the refusals that say why, and a world file found beside its picture (or none).
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "TestSupport.h"
#include "frontline/WorldFile.h"

// Checks world files from the name through the text to the disk. The naming and parsing tests work
// on strings alone, while the last one writes real files in a temporary folder and reads them back
// through the same naming and format. Failures are expected as a Result carrying a message, whose
// wording is checked too.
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
    // The rows pin the edge cases: only the last suffix counts, capitals are kept, a dot in the
    // folder part is no suffix, and webp or no suffix gives wld.
    for (const auto& c : cases) {
        EXPECT_EQ(WorldFile::nameFor(QString::fromUtf8(c.picture)), QString::fromUtf8(c.world))
            << c.picture;
    }
}

TEST(WorldFile, SixNumbersAreReadWrittenBackAndRefusedWithTheReason) {
    // These values are exact both in binary and in ten decimals, so the round trip can be compared
    // for equality.
    const WorldFile::Place place{0.3125, 0, 0, 0.3125, 0.15625, 0.15625};
    const QByteArray text = WorldFile::format(place);
    EXPECT_EQ(text,
              "0.3125000000\n0.0000000000\n0.0000000000\n0.3125000000\n0.1562500000\n"
              "0.1562500000\n");
    const Result<WorldFile::Place> back = WorldFile::parse(text);
    ASSERT_TRUE(back) << back.error().toStdString();
    EXPECT_EQ(*back, place);
    // Windows line ends, a trailing blank line and a negative fourth number are all accepted.
    EXPECT_TRUE(WorldFile::parse("1\r\n0\r\n0\r\n-1\r\n10.5\r\n20\r\n\r\n"));
    // The corner of pixel (0, 0) lies half a pixel before its centre, in either direction.
    const WorldFile::Corners corners = WorldFile::cornersOf(place);
    // Half of 0.3125 is 0.15625, so taking it from the centre gives a corner at 0.
    EXPECT_EQ(corners, (WorldFile::Corners{0.3125, 0, 0, 0.3125, 0, 0}));
    EXPECT_EQ(WorldFile::placeOf(corners), place);
    // Nonzero second and third numbers bring both axes into the half-pixel shift, which the zeros
    // in the first place leave untested.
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
    // A number can parse and still be refused: "nan" is turned down by name, and a first number of
    // 0 beside zero turning terms leaves the pixels without width.
    for (const auto& r : refused) {
        const Result<WorldFile::Place> p = WorldFile::parse(r.text);
        ASSERT_FALSE(p) << r.text;
        EXPECT_TRUE(p.error().startsWith(QString::fromUtf8(r.why))) << p.error().toStdString();
    }
}

// The steps share one folder and build on each other, so their order matters; the picture itself
// is never created, as only its name is needed.
TEST(WorldFile, IsFoundBesideItsPictureOrIsNot) {
    QTemporaryDir temp;
    const QString picture = temp.filePath("earth.jpg");
    const auto none = WorldFile::readBeside(picture);
    ASSERT_TRUE(none);
    // Absence is a success holding an empty optional, distinct from an error.
    EXPECT_FALSE(none->has_value());
    const WorldFile::Place place{0.5, 0, 0, 0.5, 0.25, 0.25};
    ASSERT_TRUE(WorldFile::writeBeside(picture, place));
    EXPECT_EQ(readFile(temp.filePath("earth.jgw")), WorldFile::format(place));
    const auto found = WorldFile::readBeside(picture);
    ASSERT_TRUE(found) << found.error().toStdString();
    EXPECT_EQ(**found, place);
    // The .wld name is read where the picture's own is missing.
    QFile::rename(temp.filePath("earth.jgw"), temp.filePath("earth.wld"));
    EXPECT_EQ(**WorldFile::readBeside(picture), place);
    // One that is there but is no world file says so.
    writeFile(temp.filePath("earth.jgw"), "not numbers");
    // The valid earth.wld is still there, so this also shows that a broken earth.jgw is reported
    // rather than passed over for it.
    const auto garbled = WorldFile::readBeside(picture);
    ASSERT_FALSE(garbled);
    EXPECT_TRUE(garbled.error().contains("earth.jgw\" is not one: it holds 1 lines"))
        << garbled.error().toStdString();
    QFile::remove(temp.filePath("earth.jgw"));
    // The file had to go first, since mkdir fails where the name is taken.
    QDir(temp.path()).mkdir("earth.jgw");
    const auto folder = WorldFile::readBeside(picture);
    ASSERT_FALSE(folder);
    EXPECT_TRUE(folder.error().contains("it is not a regular file"))
        << folder.error().toStdString();
}
