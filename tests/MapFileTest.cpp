/*
 * Checks the JSON map file that lies beside a scenario, from text to ScenarioMap and back, and on
 * disk. Two of the tests work in memory: a table of texts goes through MapFile::parse and must
 * give either an exact map or an error with its place, and maps go through MapFile::format and are
 * parsed again to show that nothing was lost. Both resolve relative paths from the one constant
 * scenario path, so reading and writing must agree on it. The last test writes real files into a
 * temporary folder and tells apart a missing file, an unreadable one and one whose content is
 * refused.
 */
#include <gtest/gtest.h>

#include <limits>

#include <QDir>
#include <QTemporaryDir>

#include "TestSupport.h"
#include "frontline/FileName.h"
#include "frontline/MapFile.h"

namespace {

// These tests never create this path; it only gives paths a folder to start from. From
// /work/scenario, "../maps/earth.jpg" becomes /work/maps/earth.jpg.
const QString kScenario = QStringLiteral("/work/scenario/FRNTLINE.DAT");

// The last argument is the name that errors begin with, which is why the expected messages start
// with "FRNTLINE.DAT.korvane:" and not with a full path.
Result<ScenarioMap> parsed(const QByteArray& text) {
    return MapFile::parse(text, kScenario, QStringLiteral("FRNTLINE.DAT.korvane"));
}

}  // namespace

TEST(MapFile, ReadsWhatItHoldsAndRefusesWhatItCannotWithTheLineAndColumn) {
    ScenarioMap full;
    full.picture = "/work/maps/earth.jpg";  // above the scenario's folder: a shared folder
    // The order is A, D, B, E, C, F, as in a world file and in the JSON array. C and F give the
    // middle of the first pixel, here half a pixel's size: 0.3125 / 2 = 0.15625.
    full.place = WorldFile::Place{0.3125, 0, 0, 0.3125, 0.15625, 0.15625};
    full.opacity = 35;
    full.snapStep = 5;
    full.snapToPoints = true;
    full.gridShown = false;
    full.movesNotedFrom = 35;
    // Place and opacity stay unset here, so the case that expects this map also checks that absent
    // keys leave the defaults of ScenarioMap.
    ScenarioMap onlyPicture;
    onlyPicture.picture = "/work/scenario/maps/earth.jpg";
    ScenarioMap hiddenPicture = onlyPicture;
    hiddenPicture.pictureShown = false;
    ScenarioMap withReferences;
    // The first reference is given in the text as a bare path, so its true and 50 are what the
    // parser must fill in; the second states both values itself.
    withReferences.references = {{"/work/SCEN01/FRNTLINE.DAT", true, 50},
                                 {"/work/scenario/old/FRNTLINE.DAT", false, 20}};
    // The brackets are balanced and the version is valid, so the text is well-formed JSON whose
    // fault is its 40 nested arrays.
    const QByteArray deep =
        "{\"version\": 1, \"references\": " + QByteArray(40, '[') + QByteArray(40, ']') + "}";
    // A case fills either map or error, and an empty map means that the text must be refused.
    // Columns count from 1 and point at the offending part: in {"version": 2} the 2 is the 13th
    // character, hence 1:13. An unknown key is reported at the key itself, a missing one at the
    // opening brace of the object that lacks it, as 1:31 for a reference without a path.
    const struct {
        const char* what;
        QByteArray text;
        std::optional<ScenarioMap> map;
        QString error;
    } cases[] = {
        {"all of it",
         "{\"grid\": false, \"movesNoted\": 35, \"picture\": {\"opacity\": 35, \"path\": "
         "\"../maps/earth.jpg\", "
         "\"place\": [0.3125, 0, 0, 0.3125, 0.15625, 0.15625]}, \"references\": [], \"snap\": "
         "{\"step\": 5, \"toPoints\": true}, \"version\": 1}",
         full,
         {}},
        {"only a version", "{\"version\": 1}", ScenarioMap{}, {}},
        {"a picture beside it, placed by its world file",
         "{\"version\": 1, \"picture\": {\"path\": \"maps/./earth.jpg\"}}",
         onlyPicture,
         {}},
        {"references by a path alone and with how they show",
         "{\"version\": 1, \"references\": [\"../SCEN01/FRNTLINE.DAT\", {\"path\": "
         "\"old/FRNTLINE.DAT\", \"shown\": false, \"opacity\": 20}]}",
         withReferences,
         {}},
        {"a hidden picture",
         "{\"version\": 1, \"picture\": {\"path\": \"maps/earth.jpg\", "
         "\"shown\": false}}",
         hiddenPicture,
         {}},
        {"a reference without a path", "{\"version\": 1, \"references\": [{\"shown\": true}]}",
         std::nullopt, "FRNTLINE.DAT.korvane:1:31: a reference has no \"path\""},
        {"a reference's opacity beyond 100",
         "{\"version\": 1, \"references\": [{\"path\": \"a.dat\", \"opacity\": -1}]}", std::nullopt,
         "FRNTLINE.DAT.korvane:1:60: a reference's \"opacity\" must be a whole number from 0 to "
         "100"},
        {"an unknown key", "{\"version\": 1,\n \"pictures\": {}}", std::nullopt,
         "FRNTLINE.DAT.korvane:2:2: unknown key \"pictures\" in the map file"},
        {"no version", "{\"grid\": true}", std::nullopt,
         "FRNTLINE.DAT.korvane:1:1: the map file has no \"version\""},
        {"a later version", "{\"version\": 2}", std::nullopt,
         "FRNTLINE.DAT.korvane:1:13: \"version\" must be 1: this is another kind of map file, or "
         "one of a later Korvane"},
        {"a wrong type", "{\"version\": 1, \"grid\": \"yes\"}", std::nullopt,
         "FRNTLINE.DAT.korvane:1:24: the map file's \"grid\" must be true or false, not a string"},
        {"five numbers for a place",
         "{\"version\": 1, \"picture\": {\"path\": \"a.png\", \"place\": [1, 0, 0, 1, 0]}}",
         std::nullopt,
         "FRNTLINE.DAT.korvane:1:54: the picture's \"place\" must be an array of six numbers, A, "
         "D, B, E, C and F of a world file"},
        {"a place of no size",
         "{\"version\": 1, \"picture\": {\"path\": \"a.png\", \"place\": [0, 0, 0, 0, 1, 1]}}",
         std::nullopt,
         "FRNTLINE.DAT.korvane:1:54: the picture's \"place\" gives its pixels no size (A E - B D "
         "is 0)"},
        {"an opacity beyond 100",
         "{\"version\": 1, \"picture\": {\"path\": \"a.png\", \"opacity\": 101}}", std::nullopt,
         "FRNTLINE.DAT.korvane:1:56: the picture's \"opacity\" must be a whole number from 0 to "
         "100"},
        {"moves noted from nothing", "{\"version\": 1, \"movesNoted\": 0}", std::nullopt,
         "FRNTLINE.DAT.korvane:1:30: the map file's \"movesNoted\" must be a whole number from 1 "
         "to 720"},
        {"a snap the map does not offer", "{\"version\": 1, \"snap\": {\"step\": 3}}", std::nullopt,
         "FRNTLINE.DAT.korvane:1:33: the snap's \"step\" must be 1, 5 or 10"},
        {"an empty picture path", "{\"version\": 1, \"picture\": {\"path\": \"\"}}", std::nullopt,
         "FRNTLINE.DAT.korvane:1:36: the picture's \"path\" must name a picture"},
        {"too deep", deep, std::nullopt, "FRNTLINE.DAT.korvane:1:"},
        {"not UTF-8", "{\"version\": 1, \"references\": [\"\xE9t\xE9\"]}", std::nullopt,
         "FRNTLINE.DAT.korvane:1:"},
        {"a trailing comma", "{\"version\": 1,}", std::nullopt, "FRNTLINE.DAT.korvane:1:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<ScenarioMap> read = parsed(c.text);
        if (c.map) {
            ASSERT_TRUE(read) << read.error().toStdString();
            EXPECT_EQ(read->picture, c.map->picture);
            EXPECT_EQ(*read, *c.map);
        } else {
            ASSERT_FALSE(read);
            // Only the start is compared, so the cases for depth, encoding and the trailing comma
            // can fix the file and line while leaving the column and the wording open.
            EXPECT_TRUE(read.error().startsWith(c.error)) << read.error().toStdString();
        }
    }
}

TEST(MapFile, IsWrittenSortedOneValueALineWithThePictureFromTheScenariosFolder) {
    ScenarioMap map;
    map.picture = "/work/maps/earth.jpg";
    map.place = WorldFile::Place{0.5, 0, 0, -0.5, 100.25, 300};
    map.references = {{"/work/SCEN01/FRNTLINE.DAT", true, 50},
                      {"/work/scenario/old/FRNTLINE.DAT", false, 20}};
    const Result<QByteArray> written = MapFile::format(map, kScenario);
    ASSERT_TRUE(written) << written.error().toStdString();
    // Only the picture, its place and the references were set above, so the grid, the opacity of
    // 60 and the snap are defaults, written out all the same. The distance for the moves' notes is
    // left out at its default. Keys are sorted within each object, which keeps the text the same
    // for the same map.
    EXPECT_EQ(*written,
              "{\n"
              "  \"grid\": true,\n"
              "  \"picture\": {\n"
              "    \"opacity\": 60,\n"
              "    \"path\": \"../maps/earth.jpg\",\n"
              "    \"place\": [\n"
              "      0.5,\n"
              "      0,\n"
              "      0,\n"
              "      -0.5,\n"
              "      100.25,\n"
              "      300\n"
              "    ]\n"
              "  },\n"
              "  \"references\": [\n"
              "    {\n"
              "      \"opacity\": 50,\n"
              "      \"path\": \"../SCEN01/FRNTLINE.DAT\",\n"
              "      \"shown\": true\n"
              "    },\n"
              "    {\n"
              "      \"opacity\": 20,\n"
              "      \"path\": \"old/FRNTLINE.DAT\",\n"
              "      \"shown\": false\n"
              "    }\n"
              "  ],\n"
              "  \"snap\": {\n"
              "    \"step\": 1,\n"
              "    \"toPoints\": false\n"
              "  },\n"
              "  \"version\": 1\n"
              "}\n");
    const Result<ScenarioMap> back = parsed(*written);
    ASSERT_TRUE(back) << back.error().toStdString();
    // Equality of the whole map shows that paths written relative to the scenario's folder come
    // back absolute.
    EXPECT_EQ(*back, map);
    // A hidden picture says so; a shown one says nothing, as map files before it.
    ScenarioMap hidden = map;
    hidden.pictureShown = false;
    const QByteArray hiddenText = *MapFile::format(hidden, kScenario);
    EXPECT_TRUE(hiddenText.contains("    \"shown\": false\n")) << hiddenText.toStdString();
    EXPECT_EQ(*parsed(hiddenText), hidden);
    // So does a distance of the moves' notes other than the first.
    ScenarioMap noted = map;
    noted.movesNotedFrom = 5;
    const QByteArray notedText = *MapFile::format(noted, kScenario);
    // The newline and two spaces tie the key to the top level; the comma follows because "picture"
    // sorts after it.
    EXPECT_TRUE(notedText.contains("\n  \"movesNoted\": 5,\n")) << notedText.toStdString();
    EXPECT_EQ(*parsed(notedText), noted);
    // Every number of a place reads back as the very double it was.
    for (const WorldFile::Place& p :
         {WorldFile::Place{1e-11, 0, 0, -1e-11, 5e-12, 7e-12},
          WorldFile::Place{1e300, 0, 0, -1e300, 1e300, -1e300},
          WorldFile::Place{0.30000000000000004, 1e-200, -1e200, 123456789012345.0, 0.1, -0.078}}) {
        map.place = p;
        const Result<ScenarioMap> again = parsed(*MapFile::format(map, kScenario));
        ASSERT_TRUE(again);
        // 0.30000000000000004 needs all its 17 digits, since 15 would read back as 0.3. The first
        // place has A E = -1e-22, so a tolerance in the check for pixels of no size would wrongly
        // refuse it.
        EXPECT_EQ(*again->place, p);
    }
    // One that cannot be held is refused before anything is written.
    map.place = WorldFile::Place{std::numeric_limits<double>::infinity(), 0, 0, 1, 0, 0};
    // JSON has no number for infinity, so there is no text that could read back as this place.
    EXPECT_FALSE(MapFile::format(map, kScenario));
    // A name JSON cannot hold is refused, not written wrong.
    map.picture = FileName::decode(QByteArray("/work/maps/\xE9.jpg"));
    EXPECT_FALSE(MapFile::format(map, kScenario));
}

// The result of readBeside has three layers: an error if the file cannot be read, an empty
// optional if there is none, and otherwise the bytes with a map that may itself be an error.
TEST(MapFile, BesideAFileItIsReadWithItsBytesAndALongOneIsRefused) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString file = temp.filePath("FRNTLINE.DAT");
    // The star opens the outer result, so this expects a successful read that found nothing, not a
    // failure.
    EXPECT_FALSE(*MapFile::readBeside(file));  // none yet
    const QByteArray text = "{\"version\": 1, \"grid\": false}";
    writeFile(MapFile::pathFor(file), text);
    const auto read = MapFile::readBeside(file);
    ASSERT_TRUE(read && *read);
    // The bytes are handed on exactly as they were on disk, beside the parsed map.
    EXPECT_EQ((*read)->bytes, text);
    ASSERT_TRUE((*read)->map);
    EXPECT_FALSE((*read)->map->gridShown);
    // Trailing spaces are allowed in JSON, so only the length, 14 bytes over kLongest, can be the
    // reason for refusal.
    writeFile(MapFile::pathFor(file), "{\"version\": 1}" + QByteArray(MapFile::kLongest, ' '));
    const auto longer = MapFile::readBeside(file);
    // Too long a file still counts as found and read; the refusal sits in the inner map.
    ASSERT_TRUE(longer && *longer);
    ASSERT_FALSE((*longer)->map);
    EXPECT_EQ((*longer)->map.error(),
              "FRNTLINE.DAT.korvane is longer than a map file is (more than 1048576 bytes)");
    // A folder takes the map file's name, so something exists there but cannot be read as a file.
    // That must fail the outer result and not pass for a missing map file.
    ASSERT_TRUE(QDir(temp.path()).mkdir("DIR.DAT.korvane"));
    const auto folder = MapFile::readBeside(temp.filePath("DIR.DAT"));
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error(), "DIR.DAT.korvane cannot be read: it is not a regular file");
}
