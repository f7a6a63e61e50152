/*
 * Checks the conversions between text and numbers: strict ones that either give a value or name a
 * failure, and a lenient one that reads whatever number a text begins with. Conversion to 16 bits,
 * from text or from a double, rounds halves to even and checks the range only after rounding. The
 * tests share no state, so they may run in any order.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "frontline/NumberText.h"

using NumberText::Failure;

TEST(NumberText, IntegerToTextIsPlainDecimal) {
    EXPECT_EQ(NumberText::integerToText(0), "0");
    EXPECT_EQ(NumberText::integerToText(7), "7");
    EXPECT_EQ(NumberText::integerToText(-8032), "-8032");
    EXPECT_EQ(NumberText::integerToText(32767), "32767");
}

// The value is compared only where failure is None; the 0 in the failing rows is a filler.
struct Int16Case {
    const char* text;
    Failure failure;
    int value;
};

// Rounding comes before the range check: 32767.4 becomes 32767 and fits, 32767.5 goes to the even
// 32768 and overflows, while -32768.5 goes to the even -32768 and still fits.
TEST(NumberText, textToInt16) {
    const Int16Case cases[] = {
        {"0", Failure::None, 0},
        {"007", Failure::None, 7},
        {"  12 ", Failure::None, 12},
        {"\t-5", Failure::None, -5},
        {"+9", Failure::None, 9},
        {"2.5", Failure::None, 2},
        {"3.5", Failure::None, 4},
        {"-2.5", Failure::None, -2},
        {"2.51", Failure::None, 3},
        {".5", Failure::None, 0},
        {"1.", Failure::None, 1},
        {"-0", Failure::None, 0},
        {"32767", Failure::None, 32767},
        {"-32768", Failure::None, -32768},
        {"32767.4", Failure::None, 32767},
        {"32767.5", Failure::Overflow, 0},
        {"-32768.5", Failure::None, -32768},
        {"-32769", Failure::Overflow, 0},
        {"99999999999999999999", Failure::Overflow, 0},
        {"", Failure::NotANumber, 0},
        {"   ", Failure::NotANumber, 0},
        {"abc", Failure::NotANumber, 0},
        {"1a", Failure::NotANumber, 0},
        {"-", Failure::NotANumber, 0},
        {".", Failure::NotANumber, 0},
        {"1e9", Failure::NotANumber, 0},
        {"1,5", Failure::NotANumber, 0},
        {"1 2", Failure::NotANumber, 0},
        {"--1", Failure::NotANumber, 0},
        {"0x10", Failure::NotANumber, 0},
        {"inf", Failure::NotANumber, 0},
        {"nan", Failure::NotANumber, 0},
    };
    // 400 digits exceed the largest double, about 1.8e308, yet the text is still a number, so the
    // failure must be Overflow and not NotANumber.
    EXPECT_EQ(NumberText::textToInt16(QString(400, u'9')).error(), Failure::Overflow);
    EXPECT_EQ(NumberText::textToInt16("-" + QString(400, u'9')).error(), Failure::Overflow);
    // This is 10 to the power -401, below the smallest double; it must round to 0 and not count as
    // a failure.
    EXPECT_EQ(*NumberText::textToInt16("0." + QString(400, u'0') + "1"), 0);
    EXPECT_TRUE(NumberText::textToInt16("0." + QString(400, u'0') + "1"));
    for (const Int16Case& c : cases) {
        const NumberText::Int16Result r = NumberText::textToInt16(QString::fromUtf8(c.text));
        EXPECT_EQ(r.error(), c.failure) << '"' << c.text << '"';
        if (c.failure == Failure::None) {
            EXPECT_EQ(*r, c.value) << '"' << c.text << '"';
        }
    }
}

TEST(NumberText, TextToDoubleKeepsTheFraction) {
    EXPECT_DOUBLE_EQ(*NumberText::textToDouble(" -12.75 "), -12.75);
    EXPECT_FALSE(NumberText::textToDouble("12x"));
}

// Text after the number is ignored, and a text with no number in front gives 0.0, which a caller
// cannot tell from a real zero.
TEST(NumberText, leadingNumber) {
    EXPECT_EQ(NumberText::leadingNumber("20"), 20.0);
    EXPECT_EQ(NumberText::leadingNumber("  3 apples"), 3.0);
    EXPECT_EQ(NumberText::leadingNumber("-4.5x"), -4.5);
    EXPECT_EQ(NumberText::leadingNumber("x3"), 0.0);
    EXPECT_EQ(NumberText::leadingNumber(""), 0.0);
}

TEST(NumberText, DoubleToInt16RoundsHalvesToEven) {
    const std::pair<double, int> cases[] = {
        {0.5, 0},    {1.5, 2},   {2.5, 2},       {-0.5, 0},        {-1.5, -2},        {-2.5, -2},
        {2.4999, 2}, {-3.6, -4}, {6410.0, 6410}, {32766.5, 32766}, {-32767.5, -32768}};
    for (auto [in, out] : cases) {
        const NumberText::Int16Result r = NumberText::doubleToInt16(in);
        ASSERT_TRUE(r) << in;
        EXPECT_EQ(*r, out) << in;
    }
    // 32767.5 rounds to 32768 and -32768.6 to -32769, both out of range. A NaN that comes in as a
    // double is an Overflow, whereas the text "nan" is NotANumber.
    EXPECT_EQ(NumberText::doubleToInt16(32767.5).error(), Failure::Overflow);
    EXPECT_EQ(NumberText::doubleToInt16(-32768.6).error(), Failure::Overflow);
    EXPECT_EQ(NumberText::doubleToInt16(INFINITY).error(), Failure::Overflow);
    EXPECT_EQ(NumberText::doubleToInt16(NAN).error(), Failure::Overflow);
}
