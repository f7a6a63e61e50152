#pragma once

#include <QByteArray>
#include <QtGlobal>

// A record of the record area built or taken apart field by field, for tests, independently of
// the program's own record type: every 16-bit half can be set, so that the bytes a reader
// ignores can hold noise. Fields are little-endian, as the file stores them.
struct RawRecord {
    qint16 xLow = 0;       // bytes 0-1
    qint16 x = 0;          // bytes 2-3
    qint16 yLow = 0;       // bytes 4-5
    qint16 y = 0;          // bytes 6-7
    qint32 fixed1 = -1;    // bytes 8-11
    qint32 fixed2 = -1;    // bytes 12-15
    qint16 paintLow = 0;   // bytes 16-17
    qint16 paintHigh = 0;  // bytes 18-19

    QByteArray bytes() const {
        QByteArray out;
        const auto put = [&out](qint64 value, int size) {
            for (int i = 0; i < size; ++i) {
                out.append(char((value >> (8 * i)) & 0xff));
            }
        };
        put(xLow, 2);
        put(x, 2);
        put(yLow, 2);
        put(y, 2);
        put(fixed1, 4);
        put(fixed2, 4);
        put(paintLow, 2);
        put(paintHigh, 2);
        return out;
    }
    static RawRecord of(const QByteArray& b) {
        const auto get16 = [&b](int at) {
            return qint16(quint8(b[at]) | (quint8(b[at + 1]) << 8));
        };
        const auto get32 = [&](int at) {
            return qint32(quint32(quint16(get16(at))) | (quint32(quint16(get16(at + 2))) << 16));
        };
        return {get16(0), get16(2), get16(4), get16(6), get32(8), get32(12), get16(16), get16(18)};
    }

    static QByteArray end() { return QByteArray(16, '\xff') + QByteArray(4, '\0'); }
    static QByteArray blank() { return QByteArray(20, '\0'); }
};

// Record r of line L of a record area: 600 bytes a line, 20 a record.
inline QByteArray recordAt(const QByteArray& area, int line, int r) {
    return area.mid(line * 600 + r * 20, 20);
}
inline void putRecord(QByteArray& area, int line, int r, const QByteArray& record) {
    area.replace(line * 600 + r * 20, 20, record);
}
