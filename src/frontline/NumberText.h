#pragma once

#include <QString>

#include "frontline/Result.h"

// The conversions between numbers and texts used everywhere in the program. Texts are read
// with "." as the decimal separator whatever the locale, and accept only plain decimal forms:
// an optional sign, digits, and an optional fractional part (no exponents, no group separators).
namespace NumberText {

enum class Failure { None, NotANumber, Overflow };

using Int16Result = Result<qint16, Failure>;

// Decimal digits, "-" in front of a negative value, nothing else.
QString integerToText(int value);

// The whole text must be a number; blanks around it are allowed.
Result<double, Failure> textToDouble(const QString& text);

// textToDouble, then rounded to the nearest integer with halves to even.
Int16Result textToInt16(const QString& text);

// Why a text is not a coordinate, as the messages say it: "is not a number", ...
QString failureText(Failure failure);

// The number at the start of the text (after leading blanks); 0 when it does not begin with one.
double leadingNumber(const QString& text);

// Rounds halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2); outside -32768..32767 is an overflow.
Int16Result doubleToInt16(double value);

// Rounding to the nearest integer with halves to even, without a range check.
double roundHalfEven(double value);

}  // namespace NumberText
