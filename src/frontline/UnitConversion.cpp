#include "frontline/UnitConversion.h"

namespace UnitConversion {

namespace {

bool fits16(int value) {
    return value >= -32768 && value <= 32767;
}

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

NumberText::Int16Result GridToFileX(qint16 gridX) {
    const int product = gridX * 4;
    const int result = product - 640;
    if (!fits16(product) || !fits16(result)) {
        return failed(NumberText::Failure::Overflow);
    }
    return static_cast<qint16>(result);
}

NumberText::Int16Result GridToFileY(qint16 gridY) {
    // Three steps, each of which must fit 16 bits; they give the upper limit 8511.
    const int difference = gridY - 320;
    const int product = difference * 4;
    const int result = product - 5760;
    if (!fits16(difference) || !fits16(product) || !fits16(result)) {
        return failed(NumberText::Failure::Overflow);
    }
    return static_cast<qint16>(result);
}

}  // namespace UnitConversion
