// Patches of front-line files: the patch of A to B applied to A gives B's record area exactly,
// whatever the two hold, and a patch is refused whole, naming the first mismatch, where the
// file does not hold what it expects.
#include <gtest/gtest.h>

#include <random>

#include <QTemporaryDir>

#include "RawRecord.h"
#include "TestSupport.h"
#include "cli/PointPatch.h"

namespace {

namespace F = FrontLineFormat;

// A table that the writer can write: each line some points, each within what the file holds.
FrontLineTable randomTable(std::mt19937& random) {
    FrontLineTable t;
    for (int line = 0; line < F::kLines; ++line) {
        // 0 to 29 points from slot 0 on, without gaps; the slots after them keep the default,
        // which is no point. y starts at 1 while x may be 0 or negative, so no point made here is
        // 0, 0.
        const int count = std::uniform_int_distribution<>(0, 29)(random);
        for (int k = 0; k < count; ++k) {
            FrontPoint& p = t.at(line, k);
            p.x = qint16(std::uniform_int_distribution<>(-50, 700)(random));
            p.y = qint16(std::uniform_int_distribution<>(1, 400)(random));
            p.paint = qint16(random() % 2);
        }
    }
    return t;
}

// What the editor or a person would do to a file: move, add or drop points, shorten a line.
QByteArray edited(QByteArray area, std::mt19937& random) {
    // The decoded table is taken without a check, so area has to be one that decode accepts; the
    // callers cut theirs to kAreaBytes first.
    FrontLineTable t = *F::decode(area);
    for (int n = std::uniform_int_distribution<>(1, 6)(random); n > 0; --n) {
        const int line = int(random() % F::kLines);
        // k is not held to the points the line has, so a new point may land behind the line's end
        // with a gap before it, which the patch has to carry as well.
        const int k = int(random() % F::kRecordsRead);
        switch (random() % 3) {
            case 0:
                t.at(line, k) = {qint16(random() % 600 + 1), qint16(random() % 300), 1};
                break;
            case 1:
                t.at(line, k).paint = qint16(1 - t.at(line, k).paint);
                break;
            default:
                // Clears each slot from k to the line's last record, so that shortening the line
                // leaves no point behind its new end.
                for (int j = k; j < F::kRecordsPerLine; ++j) {
                    t.at(line, j) = {};
                }
        }
    }
    // What was read from random bytes may lie beyond what the file holds: moved back onto it.
    for (auto written = F::encode(t); !written; written = F::encode(t)) {
        t.at(written.error().lineSlot, written.error().pointSlot) = {1, 1, 0};
    }
    return encoded(t);
}

// Bytes that no writer makes: noise in ignored bytes, points behind an end, any 20 bytes.
QByteArray scrambled(QByteArray area, std::mt19937& random) {
    for (int n = std::uniform_int_distribution<>(1, 40)(random); n > 0; --n) {
        // Any byte of the area can be hit, the same one twice too, so coordinates, flags and line
        // ends may change as well as bytes the reader ignores.
        area[int(random() % F::kAreaBytes)] = char(random());
    }
    return area;
}

// Four kinds with equal chances: a table as written, a written one with up to 40 bytes scrambled,
// pure noise, and an empty table.
QByteArray randomArea(std::mt19937& random) {
    switch (random() % 4) {
        case 0:
            return encoded(randomTable(random));
        case 1:
            return scrambled(encoded(randomTable(random)), random);
        case 2: {
            QByteArray bytes(F::kAreaBytes, '\0');
            for (char& c : bytes) {
                c = char(random());
            }
            return bytes;
        }
        default:
            return encoded({});
    }
}

QByteArray patchOf(const QByteArray& a, const QByteArray& b) {
    return PointPatch::make(a, b).json;
}

}  // namespace

TEST(PointPatch, ThePatchOfAToBAppliedToAGivesBsRecordAreaExactly) {
    std::mt19937 random(20261222);
    for (int i = 0; i < 600; ++i) {
        const QByteArray a = randomArea(random);
        QByteArray b;
        // i % 3 gives each kind of b 200 of the 600 pairs: one drawn without regard to a, one made
        // from a by edits, and one edited and then scrambled, so that points and raw records can
        // change in one patch.
        switch (i % 3) {
            case 0:
                b = randomArea(random);
                break;
            case 1:
                b = edited(a.left(F::kAreaBytes), random);
                break;
            default:
                b = scrambled(edited(a.left(F::kAreaBytes), random), random);
        }
        const PointPatch::Made patch = PointPatch::make(a, b);
        const Result<QByteArray> applied = PointPatch::apply(patch.json, "p.json", a);
        ASSERT_TRUE(applied) << "pair " << i << ": " << applied.error().toStdString() << "\n"
                             << patch.json.toStdString();
        ASSERT_EQ(*applied, b) << "pair " << i << "\n" << patch.json.toStdString();
        // empty must hold exactly when not a single byte differs; a change only in bytes the
        // reader ignores still makes a patch.
        EXPECT_EQ(patch.empty, a == b);
    }
}

TEST(PointPatch, AReaderVisibleChangeIsOneLineAndNothingElse) {
    FrontLineTable a;
    a.at(2, 0) = {120, 40, 1};
    a.at(2, 1) = {130, 40, 0};
    FrontLineTable b = a;
    b.at(2, 1) = {124, 40, 0};
    b.at(2, 2) = {5, 5, 1};
    EXPECT_EQ(patchOf(encoded(a), encoded(b)),
              "{\n  \"points\": [\n"
              "    {\"line\": 3, \"point\": 2, \"old\": {\"x\": 130, \"y\": 40, \"visible\": "
              "false}, \"new\": {\"x\": 124, \"y\": 40, \"visible\": false}},\n"
              "    {\"line\": 3, \"point\": 3, \"old\": null, \"new\": {\"x\": 5, \"y\": 5, "
              "\"visible\": true}}\n  ],\n  \"records\": []\n}\n");
    EXPECT_EQ(patchOf(encoded(a), encoded(a)), "{\n  \"points\": [],\n  \"records\": []\n}\n");
}

TEST(PointPatch, APatchIsRefusedWholeWhereTheFileDoesNotHoldWhatItExpects) {
    FrontLineTable a;
    a.at(0, 0) = {10, 20, 1};
    a.at(0, 1) = {-5, 300, 0};
    a.at(0, 2) = {30, 30, 0};
    FrontLineTable moved = a;
    moved.at(0, 1) = {-4, 300, 0};
    FrontLineTable shortened = a;
    shortened.at(0, 2) = {};
    FrontLineTable longer = a;
    longer.at(0, 3) = {40, 40, 1};
    FrontLineTable other = a;
    other.at(0, 1) = {-7, 300, 0};
    FrontLineTable full = a;
    for (int i = 0; i < 29; ++i) {
        full.at(1, i) = {qint16(i + 1), qint16(2 * (i + 1)), 0};
    }
    QByteArray noisy = encoded(a);
    // Record 5 lies behind the line's three points, so the change is not one of points and the
    // patch has to list it under "records", as bytes. At 20 bytes a record it starts at 5 * 20 =
    // 100, the offset in the expected error.
    putRecord(noisy, 0, 5, RawRecord{1, 2, 3, 4, 5, 6, 7, 8}.bytes());
    const QByteArray noisePatch = patchOf(encoded(a), noisy);
    QByteArray otherNoise = encoded(a);
    putRecord(otherNoise, 0, 5, RawRecord{9, 9, 9, 9, 9, 9, 9, 9}.bytes());
    const struct {
        const char* what;
        QByteArray patch, file;
        const char* error;
    } cases[] = {
        {"a moved point that the file holds elsewhere", patchOf(encoded(a), encoded(moved)),
         encoded(other),
         "line 1, point 02: the patch expects (-5, 300) where the file holds (-7, 300)"},
        {"a removed point that the file has not", patchOf(encoded(a), encoded(shortened)),
         encoded(shortened),
         "line 1, point 03: the patch expects (30, 30) where the file holds "
         "no point"},
        {"an added point where the file has one", patchOf(encoded(shortened), encoded(a)),
         encoded(a), "line 1, point 03: the patch expects no point where the file holds (30, 30)"},
        {"a removal that would leave a gap", patchOf(encoded(a), encoded(shortened)),
         encoded(longer), "line 1, point 04: the patch would leave the line's points after a gap"},
        {"a removal that would leave point 29 after a gap",
         R"({"points": [{"line": 2, "point": 28, "old": {"x": 28, "y": 56, "visible": false}, )"
         R"("new": null}], "records": []})",
         encoded(full), "line 2, point 29: the patch would leave the line's points after a gap"},
        {"a record whose bytes differ", noisePatch, otherNoise,
         "line 1, point 06 (record 5, offset 100): the patch expects the bytes 00 00 00 00 00 00 "
         "00 00 00 00 00 00 00 "
         "00 00 00 00 00 00 00 where the file holds 09 00 09 00"},
        {"a point the file cannot hold",
         R"({"points": [{"line": 1, "point": 4, "old": null, "new": {"x": 9000, "y": 1, )"
         R"("visible": true}}], "records": []})",
         encoded(a), "line 1, point 04: (9000, 1) visible cannot be written to the file"},
        {"a record given as too few digits",
         R"({"points": [], "records": [{"line": 1, "record": 5, "old": "00", "new": "00"}]})",
         encoded(a),
         "p.json:1:60: entry 1 of \"records\" \"old\" must be the record's 20 bytes as 40 "
         "hexadecimal digits"},
        // Records 0 to 29 are a line's; a 30th would be the next line's first point.
        {"a record past the line's last",
         R"({"points": [], "records": [{"line": 1, "record": 30, "old": ")" + QByteArray(40, '0') +
             R"(", "new": ")" + QByteArray(40, '1') + R"("}]})",
         encoded(a),
         "p.json:1:50: entry 1 of \"records\" \"record\" must be a whole number from 0 to 29"},
        {"an unknown key", R"({"points": [], "records": [], "extra": 1})", encoded(a),
         "p.json:1:31: unknown key \"extra\" in the patch"},
        {"a point given twice",
         R"({"points": [{"line": 1, "point": 1, "old": null, "new": null}, )"
         R"({"line": 1, "point": 1, "old": null, "new": null}], "records": []})",
         encoded(a), "p.json:1:64: entry 2 of \"points\": line 1, point 1 is given twice"},
        {"a point that changes in \"points\" and stays in \"records\"",
         R"({"points": [{"line": 1, "point": 2, "old": {"x": -5, "y": 300, "visible": false}, )"
         R"("new": {"x": -4, "y": 300, "visible": false}}], "records": [{"line": 1, "record": 1, )"
         R"("old": ")" +
             encoded(a).mid(20, 20).toHex() + R"(", "new": ")" + encoded(a).mid(20, 20).toHex() +
             R"("}]})",
         encoded(a),
         "line 1, point 02: \"points\" makes it (-4, 300) and \"records\" makes it (-5, 300); "
         "the patch contradicts itself"},
        {"a point appended in \"points\" behind an end that \"records\" keeps",
         R"({"points": [{"line": 1, "point": 4, "old": null, "new": {"x": 7, "y": 7, )"
         R"("visible": true}}], "records": [{"line": 1, "record": 3, "old": ")" +
             encoded(a).mid(60, 20).toHex() + R"(", "new": ")" + encoded(a).mid(60, 20).toHex() +
             R"("}]})",
         encoded(a),
         "line 1, point 04: \"points\" makes it (7, 7) visible and \"records\" makes it no "
         "point; the patch contradicts itself"},
        {"not JSON", "{\"points\": [", encoded(a), "p.json:1:13: "},
        // Found by fuzz_patch: the key read as "points" once its U+FEFF was dropped.
        {"a key that begins with U+FEFF", "{\"\xEF\xBB\xBFpoints\": [], \"records\": []}",
         encoded(a), "p.json:1:2: unknown key \"\xEF\xBB\xBFpoints\" in the patch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<QByteArray> applied = PointPatch::apply(c.patch, "p.json", c.file);
        ASSERT_FALSE(applied) << c.patch.toStdString();
        // Compared by its beginning, since the broken JSON case gives only the position and leaves
        // the wording after it open. fromUtf8 is needed for the U+FEFF in the last case's text.
        EXPECT_TRUE(applied.error().startsWith(QString::fromUtf8(c.error)))
            << applied.error().toStdString();
    }
}

TEST(PointPatch, AFileThatAlreadyHoldsWhatThePatchMakesIsToldSoAndLeftAsItIs) {
    FrontLineTable a;
    a.at(0, 0) = {10, 20, 1};
    a.at(0, 1) = {-5, 300, 0};
    FrontLineTable moved = a;
    moved.at(0, 1) = {-4, 300, 0};
    FrontLineTable other = a;
    other.at(0, 1) = {-7, 300, 0};
    FrontLineTable full = a;
    for (int i = 0; i < 29; ++i) {
        full.at(1, i) = {qint16(i + 1), qint16(2 * (i + 1)), 0};
    }
    QByteArray noisy = encoded(a);
    putRecord(noisy, 0, 5, RawRecord{1, 2, 3, 4, 5, 6, 7, 8}.bytes());
    const QByteArray patch = patchOf(encoded(a), encoded(moved));
    EXPECT_TRUE(PointPatch::alreadyHeld(patch, encoded(moved)));
    EXPECT_FALSE(PointPatch::alreadyHeld(patch, encoded(a)));
    EXPECT_FALSE(PointPatch::alreadyHeld(patch, encoded(other)));
    EXPECT_TRUE(PointPatch::alreadyHeld(patchOf(encoded(a), noisy), noisy));
    // A patch without a change does not count as already held, though the file has nothing left to
    // alter.
    EXPECT_FALSE(PointPatch::alreadyHeld(patchOf(encoded(a), encoded(a)), encoded(a)));

    // Through frntline: the second apply of one patch says so, exits 0 and writes nothing.
    QTemporaryDir temp;
    writeFile(temp.filePath("p.json"), patch);
    writeFile(temp.filePath("f.dat"), encoded(a));
    RunSetup setup;
    setup.folder = temp.path();
    EXPECT_EQ(runFrntline({"apply", "p.json", "f.dat"}, setup).status, 0);
    // The file now holds the new point (-4, 300) and not the old (-5, 300). Such a mismatch is a
    // refusal elsewhere, but here the file holds what the patch makes, so the status stays 0.
    const FrntlineRun again = runFrntline({"apply", "p.json", "f.dat"}, setup);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.err,
              "frntline: \"f.dat\" already holds what the patch makes; nothing was "
              "written\n");
    EXPECT_EQ(readFile(temp.filePath("f.dat")), encoded(moved));
    // (-7, 300) is neither the old nor the new point, so this one stays a refusal, with status 1.
    writeFile(temp.filePath("g.dat"), encoded(other));
    EXPECT_EQ(runFrntline({"apply", "p.json", "g.dat"}, setup).status, 1);
}
