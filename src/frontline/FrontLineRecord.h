#pragma once

#include <QByteArray>
#include <QtGlobal>

// One 20-byte record of a front-line file's record area: five little-endian signed 32-bit
// fields. This is the one place that knows where each field lies.
//
//   bytes  0-3   X field: X x 65536 in a point record (bytes 0-1 zero, bytes 2-3 the file X)
//   bytes  4-7   Y field: likewise for Y
//   bytes  8-11  first fixed field, -1 in a point record
//   bytes 12-15  second fixed field, -1 in a point record
//   bytes 16-19  paint field: the visible flag, sign-extended
//
// An end record is four fields of -1 and a zero paint field; a blank record is all zero.
struct FrontLineRecord {
    static constexpr int kBytes = 20;

    qint32 xField = 0;
    qint32 yField = 0;
    qint32 fixed1 = 0;
    qint32 fixed2 = 0;
    qint32 paint = 0;

    static FrontLineRecord read(const char* bytes);
    void write(char* bytes) const;
    QByteArray bytes() const;

    static FrontLineRecord point(qint16 fileX, qint16 fileY, qint32 paint);
    static FrontLineRecord end();
    static FrontLineRecord blank() { return {}; }

    // What a reader takes: the low half of the X field ends the line when it is -1; the high
    // halves hold the coordinates; the low half of the paint field is 1 for visible.
    bool isEnd() const { return xLow() == -1; }
    qint16 xLow() const { return qint16(xField & 0xffff); }
    qint16 yLow() const { return qint16(yField & 0xffff); }
    qint16 fileX() const { return qint16(quint32(xField) >> 16); }
    qint16 fileY() const { return qint16(quint32(yField) >> 16); }
    qint16 paintLow() const { return qint16(paint & 0xffff); }
    bool visible() const { return paintLow() == 1; }
    // The fixed fields as a point record has them.
    bool fixedFieldsSet() const { return fixed1 == -1 && fixed2 == -1; }

    bool operator==(const FrontLineRecord&) const = default;
};
