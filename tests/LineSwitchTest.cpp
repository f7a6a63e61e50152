/*
 * Drives Module1's line switch against a grid held in memory, without a window. A switch first
 * commits the grid's rows to the current line and then fills the grid from the line chosen, so a
 * failed commit must stop it before anything is stored or shown. The fixture counts redraw
 * notices, which tells a switch that took place from one that did nothing.
 */
#include <gtest/gtest.h>

#include "MemoryPointGrid.h"
#include "frontline/Module1.h"

namespace {

class LineSwitch : public ::testing::Test {
  protected:
    Module1 module;
    MemoryPointGrid grid;
    int redraws = 0;

    void SetUp() override {
        module.listen([this](const PointGrid&) { ++redraws; });
    }
    void type(int row, const QString& x, const QString& y, bool visible = false) {
        grid.setRow(row, GridRow{x, y, visible});
    }
    // For switches that must succeed. The assertion leaves only this helper, so after a failure
    // the test itself runs on; a switch expected to fail calls SwitchLine directly and looks at
    // the error.
    void switchTo(const QString& line) { ASSERT_TRUE(module.SwitchLine(grid, line)); }
};

}  // namespace

TEST_F(LineSwitch, RefreshBeforeAnyLineChangesNothing) {
    switchTo("");
    EXPECT_EQ(module.currentLine, 0);
    EXPECT_EQ(redraws, 0);
    EXPECT_EQ(module.table, FrontLineTable{});
}

TEST_F(LineSwitch, EditsAreKeptAcrossASwitchAwayAndBack) {
    switchTo("3");
    type(0, "10", "20", true);
    switchTo("4");
    EXPECT_EQ(grid.row(0), GridRow{});
    switchTo("3");
    EXPECT_EQ(grid.row(0), (GridRow{"10", "20", true}));
    EXPECT_EQ(module.table.at(2, 0), (FrontPoint{10, 20, 1}));
    EXPECT_EQ(module.currentLine, 3);
    // One redraw for each of the three switches, to 3, 4 and 3 again.
    EXPECT_EQ(redraws, 3);
}

TEST_F(LineSwitch, ClearedXKeepsTheStoredPointAndZeroZeroDeletesIt) {
    switchTo("1");
    type(0, "10", "20", true);
    type(1, "30", "40", true);
    // Only 0 and 0 together mean no point, so a zero X with a Y of 5 must survive.
    type(2, "0", "5");
    // Switching to the line already shown still commits the grid, which stores the three rows
    // before they are edited.
    switchTo("1");
    type(0, "", "99", false);  // cleared X: the row is not read at all
    type(1, "0", "0", true);   // 0 and 0 store an empty point
    switchTo("2");
    switchTo("1");
    EXPECT_EQ(grid.row(0), (GridRow{"10", "20", true}));
    EXPECT_EQ(grid.row(1), GridRow{});
    EXPECT_EQ(grid.row(2), (GridRow{"0", "5", false}));
}

TEST_F(LineSwitch, TextsAreNormalisedBySwitchingToTheSameLine) {
    switchTo("5");
    type(0, "007", " -3", false);
    // Halves round to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    type(1, "2.5", "3.5", false);
    type(3, "", "", true);  // a check box with an empty X is never stored
    type(4, "1", "1");      // a blank row 04 between filled rows keeps its place
    switchTo("5");
    EXPECT_EQ(grid.row(0), (GridRow{"7", "-3", false}));
    EXPECT_EQ(grid.row(1), (GridRow{"2", "4", false}));
    EXPECT_EQ(grid.row(2), GridRow{});
    EXPECT_EQ(grid.row(3), GridRow{});
    EXPECT_EQ(grid.row(4), (GridRow{"1", "1", false}));
}

TEST_F(LineSwitch, AFailedCommitLeavesEverythingUntouched) {
    switchTo("2");
    type(0, "1", "2");
    switchTo("2");
    const FrontLineTable before = module.table;
    const struct {
        QString x, y;
        CommitError::Field field;
        NumberText::Failure failure;
    } cases[] = {
        {"abc", "1", CommitError::Field::X, NumberText::Failure::NotANumber},
        {"5", "", CommitError::Field::Y, NumberText::Failure::NotANumber},
        {"5", "   ", CommitError::Field::Y, NumberText::Failure::NotANumber},
        {"99999", "1", CommitError::Field::X, NumberText::Failure::Overflow},
    };
    for (const auto& c : cases) {
        // The grid is read from the top, so storing row by row would let this 8, 8 through before
        // row index 6 fails. The comparison with the earlier table shows that all rows are checked
        // before one is stored.
        type(0, "8", "8");  // a good row before the bad one is not stored either
        type(6, c.x, c.y);
        const int redrawsBefore = redraws;
        const Result<void, CommitError> switched = module.SwitchLine(grid, "9");
        ASSERT_FALSE(switched) << c.x.toStdString();
        const CommitError* error = &switched.error();
        // The error counts rows from 0 while its message counts from 1, so 6 is reported as row
        // 07.
        EXPECT_EQ(error->row, 6);
        EXPECT_EQ(error->field, c.field);
        EXPECT_EQ(error->failure, c.failure);
        EXPECT_TRUE(error->message().startsWith("Row 07: ")) << error->message().toStdString();
        EXPECT_EQ(module.table, before);
        EXPECT_EQ(module.currentLine, 2);
        // The bad text stays in the grid, so the user can correct it instead of typing it again.
        EXPECT_EQ(grid.row(6), (GridRow{c.x, c.y, false}));
        EXPECT_EQ(redraws, redrawsBefore);
    }
}

TEST_F(LineSwitch, PointsTypedBeforeChoosingALineGoToTheLineChosen) {
    type(0, "10", "20", true);
    switchTo("");  // the selector is still empty: nothing stored, the grid stays as typed
    EXPECT_EQ(grid.row(0), (GridRow{"10", "20", true}));
    EXPECT_EQ(module.table, FrontLineTable{});
    switchTo("6");
    EXPECT_EQ(module.currentLine, 6);
    EXPECT_EQ(module.table.at(5, 0), (FrontPoint{10, 20, 1}));
    EXPECT_EQ(grid.row(0), (GridRow{"10", "20", true}));
}

// Zero means no line: the grid is neither cleared nor redrawn.
TEST_F(LineSwitch, ShowLineOfZeroLeavesTheGridAlone) {
    type(0, "1", "1");
    module.ShowLine(0, grid);
    EXPECT_EQ(grid.row(0), (GridRow{"1", "1", false}));
    EXPECT_EQ(redraws, 0);
}
