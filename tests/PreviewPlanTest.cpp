/*
 * Checks the arithmetic behind the preview without opening a window: rows of text in a grid become
 * line segments in twips. A segment joins two neighbouring rows that both hold a point, and it is
 * kept if either row is marked visible or if all are to be shown. Text that gives no number gives
 * no twips, and so no segment.
 */
#include <gtest/gtest.h>

#include "MemoryPointGrid.h"
#include "frontline/PreviewPlan.h"

using PreviewPlan::Segment;

namespace {

MemoryPointGrid gridOf(std::initializer_list<GridRow> rows) {
    MemoryPointGrid grid;
    int i = 0;
    for (const GridRow& r : rows) {
        grid.setRow(i++, r);
    }
    return grid;
}

}  // namespace

TEST(PreviewPlan, TwipsAreTenPerGridUnitPlusTheMargin) {
    EXPECT_EQ(PreviewPlan::toTwips("0"), 10);
    EXPECT_EQ(PreviewPlan::toTwips("640"), 6410);
    EXPECT_EQ(PreviewPlan::toTwips("-8032"), -80310);  // beyond 16 bits, still exact
    EXPECT_EQ(PreviewPlan::toTwips("9952"), 99530);
    EXPECT_EQ(PreviewPlan::toTwips("0.25"), 12);  // 12.5 goes to the even neighbour
    EXPECT_FALSE(PreviewPlan::toTwips(""));
}

TEST(PreviewPlan, SegmentsFollowTheVisibleBoxesAndShowAll) {
    const MemoryPointGrid grid = gridOf({{"0", "0", false},
                                         {"1", "1", false},
                                         {"2", "2", true},
                                         {"3", "3", false},
                                         {"4", "4", false}});
    // Row 2 alone is visible, so segments 1-2 and 2-3 remain; row 1 at (1, 1) starts at 1 * 10 +
    // 10 = 20 twips.
    EXPECT_EQ(PreviewPlan::segments(grid, false),
              (std::vector<Segment>{{20, 20, 30, 30}, {30, 30, 40, 40}}));
    EXPECT_EQ(PreviewPlan::segments(grid, true).size(), 4u);
}

TEST(PreviewPlan, NothingForASinglePointOrUnmarkedRows) {
    EXPECT_TRUE(PreviewPlan::segments(gridOf({{"5", "5", true}}), true).empty());
    EXPECT_TRUE(
        PreviewPlan::segments(gridOf({{"5", "5", false}, {"6", "6", false}}), false).empty());
    EXPECT_TRUE(PreviewPlan::segments(MemoryPointGrid{}, true).empty());
}

TEST(PreviewPlan, ABlankRowInFrontOfAFilledOneDrawsNoSegmentButTheRestStill) {
    // Only rows 1 and 2 are neighbours with numbers in both boxes: (10, 10) to (20, 10) gives 110,
    // 110, 210, 110. Row 5 is a valid point, but its one neighbour has "abc" for y.
    const MemoryPointGrid grid = gridOf({{"", "", false},
                                         {"10", "10", false},
                                         {"20", "10", false},
                                         {"", "", true},
                                         {"7", "abc", true},
                                         {"8", "8", true}});
    EXPECT_EQ(PreviewPlan::segments(grid, true), (std::vector<Segment>{{110, 110, 210, 110}}));
}
