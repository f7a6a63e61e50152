#pragma once

#include <QByteArray>
#include <QtEndian>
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

    // The offsets of the five fields.
    static constexpr int kX = 0;
    static constexpr int kY = 4;
    static constexpr int kFixed1 = 8;
    static constexpr int kFixed2 = 12;
    static constexpr int kPaint = 16;

    // Inline: the encoder writes 600 of these for every save.
    static FrontLineRecord read(const char* bytes) {
        return {qFromLittleEndian<qint32>(bytes + kX), qFromLittleEndian<qint32>(bytes + kY),
                qFromLittleEndian<qint32>(bytes + kFixed1),
                qFromLittleEndian<qint32>(bytes + kFixed2),
                qFromLittleEndian<qint32>(bytes + kPaint)};
    }
    void write(char* bytes) const {
        qToLittleEndian<qint32>(xField, bytes + kX);
        qToLittleEndian<qint32>(yField, bytes + kY);
        qToLittleEndian<qint32>(fixed1, bytes + kFixed1);
        qToLittleEndian<qint32>(fixed2, bytes + kFixed2);
        qToLittleEndian<qint32>(paint, bytes + kPaint);
    }
    QByteArray bytes() const;

    // A point record: X and Y in the high halves of their fields.
    static FrontLineRecord point(qint16 fileX, qint16 fileY, qint32 paint) {
        return {qint32(quint32(quint16(fileX)) << 16), qint32(quint32(quint16(fileY)) << 16), -1,
                -1, paint};
    }
    static FrontLineRecord end() { return {-1, -1, -1, -1, 0}; }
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
