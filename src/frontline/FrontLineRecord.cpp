#include "frontline/FrontLineRecord.h"

#include <QtEndian>

namespace {

constexpr int kX = 0;
constexpr int kY = 4;
constexpr int kFixed1 = 8;
constexpr int kFixed2 = 12;
constexpr int kPaint = 16;

// A 32-bit field from a low and a high signed 16-bit half.
qint32 halves(qint16 low, qint16 high) {
    return qint32((quint32(quint16(high)) << 16) | quint16(low));
}

}  // namespace

FrontLineRecord FrontLineRecord::read(const char* bytes) {
    return {qFromLittleEndian<qint32>(bytes + kX), qFromLittleEndian<qint32>(bytes + kY),
            qFromLittleEndian<qint32>(bytes + kFixed1), qFromLittleEndian<qint32>(bytes + kFixed2),
            qFromLittleEndian<qint32>(bytes + kPaint)};
}

void FrontLineRecord::write(char* bytes) const {
    qToLittleEndian<qint32>(xField, bytes + kX);
    qToLittleEndian<qint32>(yField, bytes + kY);
    qToLittleEndian<qint32>(fixed1, bytes + kFixed1);
    qToLittleEndian<qint32>(fixed2, bytes + kFixed2);
    qToLittleEndian<qint32>(paint, bytes + kPaint);
}

QByteArray FrontLineRecord::bytes() const {
    QByteArray out(kBytes, '\0');
    write(out.data());
    return out;
}

FrontLineRecord FrontLineRecord::point(qint16 fileX, qint16 fileY, qint32 paint) {
    return {halves(0, fileX), halves(0, fileY), -1, -1, paint};
}

FrontLineRecord FrontLineRecord::end() {
    return {-1, -1, -1, -1, 0};
}
