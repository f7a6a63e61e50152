/*
 * Checks that both indices of the table are bounded: line index 20 and row 30 are the last ones
 * accepted.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "frontline/FrontLineTable.h"

TEST(FrontLineTable, AccessIsBoundsChecked) {
    FrontLineTable table;
    EXPECT_NO_THROW(table.at(20, 30));
    EXPECT_THROW(table.at(21, 0), std::out_of_range);
    EXPECT_THROW(table.at(0, 31), std::out_of_range);
    EXPECT_THROW(table.at(-1, 0), std::out_of_range);
    EXPECT_THROW(table.at(0, -1), std::out_of_range);
}
