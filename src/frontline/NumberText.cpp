/*
 * Reads and writes coordinates as text without regard to the locale. scanNumber measures how much
 * of a text is a number and parseScanned converts just that part; textToDouble demands that it be
 * the whole text, while leadingNumber takes what it finds. textToInt16 then passes the value to
 * doubleToInt16, which rounds and checks the range.
 */
#include "frontline/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace NumberText {

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Length of the longest plain decimal number at the start of text[from..], or 0 when there is
// none. A number needs at least one digit, before or after the point.
qsizetype scanNumber(const QString& text, qsizetype from) {
    qsizetype i = from;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        ++i;
    }
    qsizetype digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == u'.') {
        qsizetype afterPoint = i + 1;
        qsizetype fraction = 0;
        while (afterPoint < text.size() && isDigit(text[afterPoint])) {
            ++afterPoint;
            ++fraction;
        }
        // The point belongs to the number when a digit stands on either side: "5." has length 2
        // and ".5" too, but "." and "-." give 0.
        if (digits + fraction > 0) {
            i = afterPoint;
            digits += fraction;
        }
    }
    return digits > 0 ? i - from : 0;
}

// Parses a text that scanNumber accepted whole.
double parseScanned(const QString& number) {
    std::string ascii = number.toStdString();
    bool negative = false;
    std::size_t start = 0;
    // from_chars accepts no plus sign, so the sign is taken off here and put back at the end.
    if (!ascii.empty() && (ascii[0] == '+' || ascii[0] == '-')) {
        negative = ascii[0] == '-';
        start = 1;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(ascii.data() + start, ascii.data() + ascii.size(),
                                              value, std::chars_format::fixed);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        // Beyond a double: huge when the whole part has a non-zero digit, else vanishingly small.
        const std::string whole = ascii.substr(start, ascii.find('.', start) - start);
        // A text without a point is taken to its end, and one that starts with the point has an
        // empty whole part and so becomes 0. The infinity is turned into an Overflow by
        // doubleToInt16.
        value = whole.find_first_not_of('0') == std::string::npos
                    ? 0.0
                    : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

}  // namespace

QString integerToText(int value) {
    return QString::number(value);
}

Result<double, Failure> textToDouble(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    const qsizetype length = scanNumber(text, begin);
    // For "12 km" the scan stops after 2 of 5 characters, so the text is refused here, while
    // leadingNumber returns 12 for it.
    if (length == 0 || begin + length != end) {
        return failed(Failure::NotANumber);
    }
    return parseScanned(text.mid(begin, length));
}

Int16Result textToInt16(const QString& text) {
    const Result<double, Failure> value = textToDouble(text);
    if (!value) {
        return failed(value.error());
    }
    return doubleToInt16(*value);
}

double leadingNumber(const QString& text) {
    qsizetype begin = 0;
    while (begin < text.size() && isBlank(text[begin])) {
        ++begin;
    }
    const qsizetype length = scanNumber(text, begin);
    return length == 0 ? 0.0 : parseScanned(text.mid(begin, length));
}

double roundHalfEven(double value) {
    const double lower = std::floor(value);
    // Floor keeps the rest in 0..1 for negative values too: -2.5 gives lower -3 and rest 0.5, and
    // as -3 is odd the result is -2.
    const double rest = value - lower;
    if (rest < 0.5) {
        return lower;
    }
    if (rest > 0.5) {
        return lower + 1.0;
    }
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

Int16Result doubleToInt16(double value) {
    if (!std::isfinite(value)) {
        return failed(Failure::Overflow);
    }
    // Rounding comes before the range check, so the ends follow the same rule: 32767.5 becomes
    // 32768 and overflows, while -32768.5 becomes -32768 and fits.
    const double rounded = roundHalfEven(value);
    if (rounded < -32768.0 || rounded > 32767.0) {
        return failed(Failure::Overflow);
    }
    return static_cast<qint16>(rounded);
}

QString failureText(Failure failure) {
    return failure == Failure::Overflow ? QStringLiteral("is outside -32768 to 32767")
                                        : QStringLiteral("is not a number");
}

}  // namespace NumberText
