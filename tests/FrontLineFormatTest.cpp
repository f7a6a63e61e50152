/*
 * Checks the byte layout of the record area in both directions: encode turns a table into 20 lines
 * of 30 records of 20 bytes, 12000 bytes in all, and decode reads it back. Some tests compare
 * encoded bytes with values written out by hand; others put hand-made records into an empty area
 * and decode that, to reach contents the encoder does not write. The two directions differ on
 * purpose at a gap: the writer goes on behind it, the reader stops there.
 */
#include <vector>

#include <gtest/gtest.h>

#include "RawRecord.h"
#include "frontline/FrontLineFormat.h"

namespace F = FrontLineFormat;

namespace {

// Takes ints because a value such as 0xFD does not fit a signed char and would be a narrowing
// error in a braced list of char.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) {
        out.append(static_cast<char>(v));
    }
    return out;
}

const QByteArray kEndRecord = RawRecord::end();
const QByteArray kBlankRecord = RawRecord::blank();

QByteArray record(const QByteArray& area, int line, int r) {
    return recordAt(area, line, r);
}

// ASSERT_TRUE cannot be used in a function that returns a value. A refused table is therefore
// recorded as a failure and the caller goes on with an empty array.
QByteArray encodeOrDie(const FrontLineTable& table) {
    const Result<QByteArray, F::UnsavablePoint> area = F::encode(table);
    EXPECT_TRUE(area);
    return area.valueOr(QByteArray());
}

// A record area whose every line starts with an end record.
QByteArray emptyArea() {
    return encodeOrDie(FrontLineTable{});
}

}  // namespace

TEST(FrontLineFormat, ThePointRecordOfGridOneOne) {
    FrontLineTable table;
    table.at(0, 0) = {1, 1, 1};
    const QByteArray area = encodeOrDie(table);
    // The fields are little-endian. Bytes 2-3, 84 FD, are 0xFD84 = -636, the file X of grid 1;
    // bytes 6-7, 84 E4, are 0xE484 = -7036, the file Y of grid 1. Bytes 16-19 hold the paint value
    // 1.
    EXPECT_EQ(record(area, 0, 0),
              bytes({0x00, 0x00, 0x84, 0xFD, 0x00, 0x00, 0x84, 0xE4, 0xFF, 0xFF,
                     0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00}));
    EXPECT_EQ(record(area, 0, 1), kEndRecord);
}

TEST(FrontLineFormat, AnEmptyTableIsOneEndRecordAndBlanksPerLine) {
    const QByteArray area = emptyArea();
    ASSERT_EQ(area.size(), 12000);
    // One end record of 20 bytes and 29 blank ones make up the 600 bytes of a line.
    const QByteArray line = kEndRecord + QByteArray(29 * 20, '\0');
    for (int l = 0; l < 20; ++l) {
        EXPECT_EQ(area.mid(l * 600, 600), line) << l;
    }
}

TEST(FrontLineFormat, AGapEndsTheLineButLaterPointsAreStillWritten) {
    FrontLineTable table;
    table.at(4, 0) = {10, 20, 1};
    table.at(4, 1) = {0, 5, 0};  // one coordinate 0 is still a point
    table.at(4, 2) = {0, 0, 1};  // empty even though visible
    table.at(4, 3) = {30, 40, 0};
    const QByteArray area = encodeOrDie(table);
    // A grid step is 4 in file units, so X 0 lies 4 below the -636 of X 1: -640, or 0xFD80.
    EXPECT_EQ(record(area, 4, 1).left(4), bytes({0x00, 0x00, 0x80, 0xFD}));  // file X -640
    // The empty slot itself becomes the end record; its paint value of 1 is not written.
    EXPECT_EQ(record(area, 4, 2), kEndRecord);
    EXPECT_NE(record(area, 4, 3), kBlankRecord);
    for (int r = 4; r < 30; ++r) {
        EXPECT_EQ(record(area, 4, r), kBlankRecord) << r;
    }
    const FrontLineTable back = *F::decode(area);
    EXPECT_EQ(back.at(4, 0), (FrontPoint{10, 20, 1}));
    EXPECT_EQ(back.at(4, 1), (FrontPoint{0, 5, 0}));
    EXPECT_EQ(back.at(4, 2), FrontPoint{});
    EXPECT_EQ(back.at(4, 3), FrontPoint{});  // behind the end record: never read back
}

TEST(FrontLineFormat, AFullLineEndsAtRecord29AndReadsBackWhole) {
    FrontLineTable table;
    for (int r = 0; r < 29; ++r) {
        // X is 0 at r = 14, where Y is 98, and Y is 0 at r = 0, where X is -14. The two are never
        // 0 together, so no slot counts as a gap.
        table.at(19, r) = {static_cast<qint16>(r - 14), static_cast<qint16>(r * 7), qint16(r % 2)};
    }
    const QByteArray area = encodeOrDie(table);
    // The points take records 0 to 28, which leaves the last record of the line for the end.
    EXPECT_EQ(record(area, 19, 29), kEndRecord);
    EXPECT_EQ(*F::decode(area), table);
}

TEST(FrontLineFormat, Record29IsNeverReadAndASaveEndsTheLineThere) {
    // Thirty point records in line 1, as another tool or a damaged file may have them.
    QByteArray area = emptyArea();
    for (int r = 0; r < 30; ++r) {
        // X grows by 4 per record, one grid step, so record r reads as grid X 1 + r: record 28
        // gives 29.
        putRecord(area, 0, r, RawRecord{0, qint16(-636 + 4 * r), 0, -7036, -1, -1, 1, 0}.bytes());
    }
    const FrontLineTable read = *F::decode(area);
    for (int r = 0; r < 29; ++r) {
        ASSERT_EQ(read.at(0, r), (FrontPoint{qint16(1 + r), 1, 1})) << r;
    }
    EXPECT_EQ(read.at(0, 29), FrontPoint{});  // record 29 was not read
    EXPECT_EQ(F::pointsRead(area)[0], 29);
    const QByteArray saved = encodeOrDie(read);
    // The thirtieth point record was not read, so saving the table puts an end record in its
    // place.
    EXPECT_EQ(record(saved, 0, 29), kEndRecord);
    EXPECT_EQ(record(saved, 0, 28), record(area, 0, 28));
}

TEST(FrontLineFormat, ThePaintFieldIsWrittenSignExtended) {
    const struct {
        // The table holds 16 bits and the file field 32. The upper two bytes repeat the sign: -2
        // becomes FE FF FF FF, and -32768 becomes 00 80 FF FF.
        qint16 paint;
        QByteArray field;
    } cases[] = {
        {1, bytes({0x01, 0x00, 0x00, 0x00})},  {0, bytes({0x00, 0x00, 0x00, 0x00})},
        {2, bytes({0x02, 0x00, 0x00, 0x00})},  {-1, bytes({0xFF, 0xFF, 0xFF, 0xFF})},
        {-2, bytes({0xFE, 0xFF, 0xFF, 0xFF})}, {-32768, bytes({0x00, 0x80, 0xFF, 0xFF})},
    };
    for (const auto& c : cases) {
        FrontLineTable table;
        table.at(3, 0) = {1, 1, c.paint};
        EXPECT_EQ(record(encodeOrDie(table), 3, 0).mid(16, 4), c.field) << c.paint;
    }
}

TEST(FrontLineFormat, AnUnsavablePointStopsTheEncodeAndIsNamed) {
    FrontLineTable table;
    table.at(2, 6) = {8192, 5, 0};
    table.at(4, 0) = {8192, 5, 0};  // a later one is not the one named
    const Result<QByteArray, F::UnsavablePoint> refused = F::encode(table);
    ASSERT_FALSE(refused);
    const F::UnsavablePoint& bad = refused.error();
    EXPECT_EQ(bad.lineSlot, 2);
    EXPECT_EQ(bad.pointSlot, 6);
    EXPECT_TRUE(bad.xOutOfRange);
    EXPECT_FALSE(bad.yOutOfRange);
    EXPECT_TRUE(bad.message().contains("Line 3, point 07")) << bad.message().toStdString();
    // X is now in range and Y is not. The bad point in line slot 4 is still there, but this one
    // comes first and is the one returned.
    table.at(2, 6) = {5, 8512, 0};
    EXPECT_TRUE(F::encode(table).error().yOutOfRange);
}

TEST(FrontLineFormat, TheReaderStopsAtFFFFWhateverTheRecordHolds) {
    QByteArray area = emptyArea();
    FrontLineTable one;
    one.at(0, 0) = {1, 1, 1};
    putRecord(area, 3, 0, record(encodeOrDie(one), 0, 0));
    // Only the first two bytes are those of an end record; the other 18 differ, and the reader
    // must still stop here.
    QByteArray garbageEnd(20, '\x5a');
    garbageEnd[0] = '\xff';
    garbageEnd[1] = '\xff';
    putRecord(area, 3, 1, garbageEnd);
    putRecord(area, 3, 2, record(encodeOrDie(one), 0, 0));  // behind the end: ignored
    const FrontLineTable table = *F::decode(area);
    EXPECT_EQ(table.at(3, 0), (FrontPoint{1, 1, 1}));
    EXPECT_EQ(table.at(3, 1), FrontPoint{});
    EXPECT_EQ(table.at(3, 2), FrontPoint{});
}

TEST(FrontLineFormat, TheReaderIgnoresEveryByteButItsFields) {
    struct Case {
        int paintLow, paintHigh;  // bytes 16-17 and 18-19 as 16-bit values
        int firstWord;            // bytes 0-1, anything but FF FF
        qint16 paint;
    };
    // Only the low 16 bits of the paint field count, and only a 1 there reads as visible. 65537 is
    // 1 * 65536 + 1, so its low half is 1; 256 has a nonzero low half that is not 1 and reads as
    // 0.
    const Case cases[] = {
        {1, 1, 0, 1},         // 65537 reads as visible
        {2, 0, 0, 0},         // 2 does not
        {256, 0, 0x1234, 0},  // 256 does not; bytes 0-1 other than FF FF are ignored
        {1, 0xffff, 0x7fff, 1},
    };
    for (const Case& c : cases) {
        QByteArray area = emptyArea();
        // Noise in every byte the reader ignores; X -636 and Y -7036 are grid (1, 1).
        const RawRecord rec{
            qint16(c.firstWord), -636, 0x3333, -7036, 0x33333333, 0x33333333, qint16(c.paintLow),
            qint16(c.paintHigh)};
        putRecord(area, 0, 0, rec.bytes());
        const FrontLineTable table = *F::decode(area);
        EXPECT_EQ(table.at(0, 0), (FrontPoint{1, 1, c.paint})) << c.paintLow;
    }
}

TEST(FrontLineFormat, DecodeNeedsTheWholeArea) {
    const QByteArray area = emptyArea();
    // One byte less than the area is refused; bytes behind a whole area do no harm.
    EXPECT_FALSE(F::decode(QByteArrayView(area).first(11999)));
    EXPECT_TRUE(F::decode(area + QByteArray(500, '\x01')));
}

TEST(FrontLineFormat, ALoadReplacesLinesZeroToNineteenWhole) {
    FrontLineTable target;
    target.at(0, 5) = {9, 9, 1};
    target.at(19, 30) = {9, 9, 1};
    target.at(20, 0) = {7, 7, 1};  // never used by the file: left alone
    FrontLineTable decoded;
    decoded.at(0, 0) = {1, 2, 0};
    F::replaceFileLines(target, decoded);
    EXPECT_EQ(target.at(0, 0), (FrontPoint{1, 2, 0}));
    EXPECT_EQ(target.at(0, 5), FrontPoint{});
    EXPECT_EQ(target.at(19, 30), FrontPoint{});
    EXPECT_EQ(target.at(20, 0), (FrontPoint{7, 7, 1}));
}
