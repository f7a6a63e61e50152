/*
 * Pins the conversion between file coordinates and grid coordinates, four file units to one grid
 * unit with a separate offset for x and y. Fixed examples settle rounding and range ends; loops
 * then run the two directions against each other, so an error shared by both shows only in the
 * examples.
 */
#include <gtest/gtest.h>

#include "frontline/UnitConversion.h"

using namespace UnitConversion;

TEST(UnitConversion, RoundingExamples) {
    // Halves go to the even grid number: -638 is 2 / 4 = 0.5 and gives 0, -634 is 1.5 and gives 2,
    // -630 is 2.5 and gives 2.
    const std::pair<int, int> fileToGridX[] = {
        {-638, 0},     {-634, 2},     {-630, 2},    {-637, 1}, {-639, 0},
        {-640, 0},     {1920, 640},   {2, 160},     {6, 162},  {-32768, -8032},
        {32124, 8191}, {32126, 8192}, {32127, 8192}};
    for (auto [file, grid] : fileToGridX) {
        EXPECT_EQ(FileToGridX(file), grid) << file;
    }
    EXPECT_EQ(FileToGridY(-7040), 0);
    EXPECT_EQ(FileToGridY(-5760), 320);
    EXPECT_EQ(FileToGridY(-32768), -6432);
    EXPECT_EQ(FileToGridY(27006), 8512);
    EXPECT_EQ(FileToGridY(27007), 8512);
    EXPECT_EQ(GridToFileX(0), -640);
    EXPECT_EQ(GridToFileX(640), 1920);
    EXPECT_EQ(GridToFileY(0), -7040);
    EXPECT_EQ(GridToFileY(320), -5760);
    EXPECT_EQ(GridToFileY(1), -7036);
}

TEST(UnitConversion, FileValuesBeyondTheTableStillFit16Bits) {
    EXPECT_EQ(FileToGridX(32767), 8352);
    EXPECT_EQ(FileToGridY(32767), 9952);
}

TEST(UnitConversion, GridToFileRanges) {
    EXPECT_EQ(GridToFileX(-8032), -32768);
    EXPECT_EQ(GridToFileX(8191), 32124);
    // Out of range yields an empty result, not a clamped number.
    EXPECT_FALSE(GridToFileX(-8033));
    EXPECT_FALSE(GridToFileX(8192));
    EXPECT_EQ(GridToFileY(-6432), -32768);
    EXPECT_EQ(GridToFileY(8511), 27004);
    EXPECT_FALSE(GridToFileY(-6433));
    EXPECT_FALSE(GridToFileY(8512));  // 4 * 8512 - 7040 fits, but the middle step does not
    EXPECT_FALSE(GridToFileX(32767));
    EXPECT_FALSE(GridToFileY(-32768));
}

TEST(UnitConversion, RoundTripsOverTheAdmittedRanges) {
    for (int g = kMinGridXToFile; g <= kMaxGridXToFile; ++g) {
        // Dereferencing needs a value, so the bounds must stay within what the writer admits.
        ASSERT_EQ(FileToGridX(*GridToFileX(g)), g);
    }
    for (int g = kMinGridYToFile; g <= kMaxGridYToFile; ++g) {
        ASSERT_EQ(FileToGridY(*GridToFileY(g)), g);
    }
}

TEST(UnitConversion, FileValuesComeBackAsTheNearestMultipleOfFour) {
    for (int v = -32768; v <= 32127; ++v) {
        const auto back = GridToFileX(FileToGridX(v));
        if (!back) {
            continue;  // 32126 and 32127 give 8192, beyond the writer's range
        }
        const int diff = v - *back;
        ASSERT_LE(std::abs(diff), 2) << v;
        if (std::abs(diff) == 2) {
            // Example: -634 gives grid 2, which comes back as -632. Even grid numbers give
            // multiples of 8 because 640 is one.
            ASSERT_EQ(*back % 8, 0) << v;  // a half goes to the multiple of 8
        }
    }
}
