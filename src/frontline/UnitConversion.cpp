#include "frontline/UnitConversion.h"

namespace UnitConversion {

namespace {

// sum / 4 rounded to the nearest integer, halves to the even neighbour, in exact integers.
int quarterHalfEven(int sum) {
    int quotient = sum / 4;
    int rest = sum % 4;
    if (rest < 0) {  // make the quotient the floor
        rest += 4;
        quotient -= 1;
    }
    if (rest > 2 || (rest == 2 && quotient % 2 != 0)) {
        quotient += 1;
    }
    return quotient;
}

}  // namespace

qint16 FileToGridX(qint16 fileX) {
    // -32768..32767 gives -8032..8352: always within 16 bits.
    return static_cast<qint16>(quarterHalfEven(fileX + 640));
}

qint16 FileToGridY(qint16 fileY) {
    // -32768..32767 gives -6432..9952: always within 16 bits.
    return static_cast<qint16>(quarterHalfEven(fileY + 5760) + 320);
}

}  // namespace UnitConversion
