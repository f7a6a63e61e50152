// Feeds arbitrary texts to the number conversions and checks that they agree with each other.
#include <cstdint>
#include <cstdlib>

#include "frontline/NumberText.h"
#include "frontline/PreviewPlan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The size is passed because the input has no terminating zero; malformed UTF-8 becomes
    // replacement characters, so any bytes give a text.
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const NumberText::Int16Result whole = NumberText::textToInt16(text);
    const Result<double, NumberText::Failure> value = NumberText::textToDouble(text);
    // Only NotANumber must match: the integer conversion may fail for another reason while the
    // text still has a double value.
    if (bool(value) != (whole.error() != NumberText::Failure::NotANumber)) {
        std::abort();
    }
    if (value) {
        const NumberText::Int16Result again = NumberText::doubleToInt16(*value);
        // Errors are compared first, so *whole is read only when both conversions succeeded.
        if (again.error() != whole.error() || (again && *again != *whole)) {
            std::abort();
        }
        if (!PreviewPlan::toTwips(text)) {
            std::abort();
        }
        // A whole text starts with its number.
        if (NumberText::leadingNumber(text) != *value) {
            std::abort();
        }
    }
    // Compares values, not texts, since the input may spell the number differently from
    // integerToText.
    if (whole && !(NumberText::textToInt16(NumberText::integerToText(*whole)) == *whole)) {
        std::abort();
    }
    (void)NumberText::leadingNumber(text);
    return 0;
}
