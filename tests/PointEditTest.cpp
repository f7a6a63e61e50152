// The map's edits as pure functions of the grid: what each writes, what it selects, what it is
// called, what it refuses; and each, stored as Refresh stores it, against a model of the line
// as a list of points, over random lines and random edits.
#include <gtest/gtest.h>

#include <random>

#include "MemoryPointGrid.h"
#include "TestSupport.h"
#include "frontline/MapSnap.h"
#include "frontline/Module1.h"
#include "frontline/PointEdit.h"
#include "frontline/TableCheck.h"

namespace {

using Rows = std::vector<std::pair<int, GridRow>>;

GridRow at(int x, int y, bool visible = false) {
    return {QString::number(x), QString::number(y), visible};
}

// Rows 01 to 03 of line 2: (10,20) visible, (30,40), (50,60).
MemoryPointGrid threePoints() {
    // Rows 3 on are left unset, so the line ends after row 2 and an append is expected in row 3.
    // Rows count from 0 and the names from 01, so that row is "point 04" in the texts.
    MemoryPointGrid grid;
    grid.setRow(0, at(10, 20, true));
    grid.setRow(1, at(30, 40));
    grid.setRow(2, at(50, 60));
    return grid;
}

MemoryPointGrid full() {
    MemoryPointGrid grid;
    for (int i = 0; i < PointGrid::kRows; ++i) {
        grid.setRow(i, at(i, i));
    }
    return grid;
}

}  // namespace

TEST(PointEdit, EachEditWritesItsRowsSelectsItsPointAndIsNamed) {
    const MemoryPointGrid grid = threePoints();
    const FrontLineTable none;
    const GridRow blank;
    // What a delete or a shorter paste writes into a row that loses its point. It does not equal a
    // default row, so the filter in the loop keeps it and the test can demand that the line's new
    // end is really written.
    const GridRow zero{"0", "0", false};
    // Rows are compared as an ordered list: the insert at row 1 names 3, 2, 1, from the end back,
    // while a delete names its rows from the first on. An inserted point is visible if an end of
    // its segment is: between (10, 20) visible and (30, 40) it is, between (30, 40) and (50, 60),
    // both hidden, it is not. Of the rows {0, 2, 5} to move, 5 holds no point and drops out of
    // both the rows and the selection.
    const struct {
        const char* what;
        Result<PointEdit::Edit> edit;
        PointEdit::Edit expected;
    } cases[] = {
        {"a move keeps the flag",
         PointEdit::move(grid, 2, 0, {11, 22}),
         {{{0, at(11, 22, true)}}, 0, "Move point 01 of line 2"}},
        {"an insert shifts the rows after it down, visible in a drawn segment",
         PointEdit::insert(grid, 2, 1, {20, 30}),
         {{{3, at(50, 60)}, {2, at(30, 40)}, {1, at(20, 30, true)}},
          1,
          "Insert point 02 in line 2"}},
        {"an insert into a segment that is not drawn is not visible",
         PointEdit::insert(grid, 2, 2, {40, 50}),
         {{{3, at(50, 60)}, {2, at(40, 50)}}, 2, "Insert point 03 in line 2"}},
        {"an append comes after the last point",
         PointEdit::append(grid, 2, {70, 80}),
         {{{3, at(70, 80)}}, 3, "Add point 04 to line 2"}},
        {"a delete moves the later rows up and ends the line one earlier",
         PointEdit::remove(grid, 2, 0),
         {{{0, at(30, 40)}, {1, at(50, 60)}, {2, zero}}, 0, "Delete point 01 of line 2"}},
        {"deleting the last point selects the one before",
         PointEdit::remove(grid, 2, 2),
         {{{2, zero}}, 1, "Delete point 03 of line 2"}},
        {"a nudge moves by whole units",
         PointEdit::nudge(grid, 2, 1, -10, 10),
         {{{1, at(20, 50)}}, 1, "Nudge point 02 of line 2"}},
        {"a toggle flips the flag",
         PointEdit::toggleVisible(grid, 2, 1),
         {{{1, at(30, 40, true)}}, 1, "Show point 02 of line 2"}},
        {"a toggle of a visible point hides it",
         PointEdit::toggleVisible(grid, 2, 0),
         {{{0, at(10, 20)}}, 0, "Hide point 01 of line 2"}},
        {"a paste clears what it replaces",
         PointEdit::paste(grid, none, 2, "1,2,1\n3,4,0\n"),
         {{{0, at(1, 2, true)}, {1, at(3, 4)}, {2, zero}}, -1, "Paste points 01 to 02 of line 2"}},
        {"several deleted at once",
         PointEdit::removeAll(grid, 2, {2, 0}),
         {{{0, at(30, 40)}, {1, zero}, {2, zero}}, 0, "Delete 2 points of line 2"}},
        {"several shown, or hidden once all are",
         PointEdit::toggleAll(grid, 2, {1, 2}),
         {{{1, at(30, 40, true)}, {2, at(50, 60, true)}}, 1, "Show 2 points of line 2", {1, 2}}},
        {"several moved by one amount",
         PointEdit::moveAll(
             grid, 2, {0, 2, 5}, [](QPoint p) { return p + QPoint(1, -1); },
             "Move 2 points of line 2"),
         {{{0, at(11, 19, true)}, {2, at(51, 59)}}, 0, "Move 2 points of line 2", {0, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.edit) << c.edit.error().toStdString();
        // The rows that shift without a point (blank into blank) are left out here.
        Rows written = c.edit->rows;
        std::erase_if(written, [](const auto& r) { return r.second == GridRow{}; });
        EXPECT_EQ(written, c.expected.rows);
        EXPECT_EQ(c.edit->select, c.expected.select);
        EXPECT_EQ(c.edit->name, c.expected.name);
        EXPECT_EQ(c.edit->selection, c.expected.selection);
    }
    // Drawn on from a visible point, an appended point is visible too.
    MemoryPointGrid shown = grid;
    shown.setRow(2, at(50, 60, true));
    EXPECT_TRUE(PointEdit::append(shown, 2, {1, 1})->rows.front().second.visible);
    // Rows 0 and 2 are both visible in this grid, so the toggle hides them; rows 1 and 2 in the
    // table's case were both hidden, so there it showed them.
    const auto hidden = PointEdit::toggleAll(shown, 2, {0, 2});
    ASSERT_TRUE(hidden);
    EXPECT_EQ(hidden->name, "Hide 2 points of line 2");
}

TEST(PointEdit, RefusalsSayWhyOrNothingWhenThereIsNothingToActOn) {
    const MemoryPointGrid grid = threePoints();
    const MemoryPointGrid fullGrid = full();
    FrontLineTable storedBeyond;
    storedBeyond.at(1, 5) = {7, 7, 0};  // a stored point the grid does not show
    const QString noLine =
        "No line is chosen yet: choose one in the editor's selector, or "
        "click a line on the map.";
    const QString noRoom =
        "Line 2 holds 29 points, as many as a line can; delete one before "
        "adding another.";
    // The message column has three meanings. A text is compared whole; "" expects a refusal that
    // says nothing, where there is no point or number to act on; {} makes a null QString, which
    // marks the one case checked by how its message begins.
    const struct {
        const char* what;
        Result<PointEdit::Edit> edit;
        QString message;
    } cases[] = {
        {"insert without a line", PointEdit::insert(grid, 0, 1, {1, 1}), noLine},
        {"append without a line", PointEdit::append(grid, 0, {1, 1}), noLine},
        {"paste without a line", PointEdit::paste(grid, storedBeyond, 0, "1,1,0"), noLine},
        {"insert into 29 points", PointEdit::insert(fullGrid, 2, 3, {1, 1}), noRoom},
        {"append to 29 points", PointEdit::append(fullGrid, 2, {1, 1}), noRoom},
        {"a paste of nothing readable", PointEdit::paste(grid, storedBeyond, 2, "x"), {}},
        {"a move of a row without a point", PointEdit::move(grid, 2, 5, {1, 1}), ""},
        {"a delete without a point chosen", PointEdit::remove(grid, 2, -1), ""},
        {"a nudge of a text that is no whole number",
         PointEdit::nudge(MemoryPointGrid(), 2, 0, 1, 1), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.edit);
        // isNull() tells {} from "": both are empty, but only the first is null. With isEmpty()
        // the silent refusals would go down the clipboard branch and fail there.
        if (c.message.isNull()) {
            EXPECT_TRUE(c.edit.error().startsWith("The clipboard holds no points to paste: "))
                << c.edit.error().toStdString();
        } else {
            EXPECT_EQ(c.edit.error(), c.message);
        }
    }
    // A paste of 29 points fills the line; 30 are refused. A point the grid does not show but
    // the table holds is cleared too.
    QString text;
    // Thirty lines, "1,1,1" to "30,30,1", one more than a line holds. section('\n', 0, 28) below
    // keeps the first 29 of them, as both ends count.
    for (int i = 0; i < 30; ++i) {
        text += QStringLiteral("%1,%1,1\n").arg(i + 1);
    }
    EXPECT_FALSE(PointEdit::paste(grid, storedBeyond, 2, text));
    const auto pasted = PointEdit::paste(grid, storedBeyond, 2, text.section('\n', 0, 28));
    ASSERT_TRUE(pasted) << pasted.error().toStdString();
    EXPECT_EQ(pasted->rows.size(), 29u);
    EXPECT_EQ(pasted->rows.back(), (std::pair<int, GridRow>{28, at(29, 29, true)}));
    const auto two = PointEdit::paste(grid, storedBeyond, 2, "1,1,0\n2,2,0");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->rows.back(), (std::pair<int, GridRow>{5, GridRow{"0", "0", false}}));
}

TEST(PointEdit, StoredAsRefreshStoresThemEveryEditDoesWhatItDoesToAListOfPoints) {
    // The model: the line as the reader takes it, a list of points. Each edit, written into the
    // grid and stored, must leave the table's line as the same edit leaves the list.
    std::mt19937 random(20261225);
    const auto number = [&](int from, int to) {
        return std::uniform_int_distribution<int>(from, to)(random);
    };
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE(round);
        Module1 module;
        MemoryPointGrid grid;
        std::vector<FrontPoint> model;
        // 0 to 29 points, so empty and full lines both occur. Coordinates start at 1 because 0, 0
        // is what an edit writes to end a line, and it must not turn up as a point.
        for (int i = 0, n = number(0, 29); i < n; ++i) {
            model.push_back({qint16(number(1, 640)), qint16(number(1, 320)), qint16(number(0, 1))});
        }
        for (std::size_t i = 0; i < model.size(); ++i) {
            module.table.at(0, int(i)) = model[i];
        }
        module.currentLine = 1;
        module.ShowLine(1, grid);

        const int count = int(model.size());
        // From -1, no row chosen, to 29, one past the last row, so the edits also get rows without
        // a point. There the model is left as it is, and the table has to stay the same too.
        const int row = number(-1, 29);
        const QPoint place(number(1, 640), number(1, 320));
        const bool onPoint = row >= 0 && row < count;
        // Starts as a failure, so that a case which makes no edit, an insert with fewer than two
        // points, skips the storing below.
        Result<PointEdit::Edit> edit = failed(QString());
        const FrontPoint moved{qint16(place.x()), qint16(place.y()), 0};
        switch (number(0, 5)) {
            case 0:
                edit = PointEdit::move(grid, 1, row, place);
                if (onPoint) {
                    model[std::size_t(row)].x = moved.x;
                    model[std::size_t(row)].y = moved.y;
                }
                break;
            case 1:
                // A double click on a segment: it ends at a row of 1..count - 1. The new point
                // is visible where the segment was drawn.
                if (count >= 2) {
                    // With three points this is 1 or 2: the row at which the segment ends, which
                    // the new point takes over. Row 0 ends no segment, and adding after the last
                    // point has its own case.
                    const int later = number(1, count - 1);
                    edit = PointEdit::insert(grid, 1, later, place);
                    FrontPoint inserted = moved;
                    inserted.paint = qint16(model[std::size_t(later)].paint == 1 ||
                                            model[std::size_t(later - 1)].paint == 1);
                    if (count < 29) {
                        model.insert(model.begin() + later, inserted);
                    }
                }
                break;
            case 2:
                edit = PointEdit::append(grid, 1, place);
                if (count < 29) {
                    FrontPoint appended = moved;
                    appended.paint = qint16(count > 0 ? model.back().paint : 0);
                    model.push_back(appended);
                }
                break;
            case 3: {
                // One point, or several at once.
                std::vector<int> gone = {row};
                for (int extra = number(0, 3); extra > 0; --extra) {
                    gone.push_back(number(0, 28));
                }
                edit = PointEdit::removeAll(grid, 1, gone);
                // The model needs each row once and goes from the back: with {1, 3}, erasing 1
                // first would move the point of row 3 to row 2, and the wrong one would go.
                std::sort(gone.begin(), gone.end());
                gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
                for (auto i = gone.rbegin(); i != gone.rend(); ++i) {
                    if (*i >= 0 && *i < count) {
                        model.erase(model.begin() + *i);
                    }
                }
                break;
            }
            case 4:
                // x may fall to 0 or below, as in 3 - 3 = 0, but y rises to at least 5, so a
                // nudged point is never 0, 0.
                edit = PointEdit::nudge(grid, 1, row, -3, 4);
                if (onPoint) {
                    model[std::size_t(row)].x = qint16(model[std::size_t(row)].x - 3);
                    model[std::size_t(row)].y = qint16(model[std::size_t(row)].y + 4);
                }
                break;
            default: {
                edit = PointEdit::toggleVisible(grid, 1, row);
                if (onPoint) {
                    model[std::size_t(row)].paint = qint16(1 - model[std::size_t(row)].paint);
                }
                break;
            }
        }
        // A refused edit writes nothing, but the comparison after this block still runs and then
        // demands an unchanged line.
        if (edit) {
            for (const auto& [i, written] : edit->rows) {
                grid.editRow(i, written);
            }
            ASSERT_TRUE(module.SwitchLine(grid, "1"));
            if (edit->select >= 0) {
                EXPECT_TRUE(PointEdit::hasPoint(grid, edit->select));
            }
        }
        const TableCheck::StoredLine line = TableCheck::linesOf(module.table)[0];
        ASSERT_EQ(line.read, model);
        EXPECT_TRUE(line.behind.empty()) << "a point behind the end";
    }
}

TEST(PointEdit, AStretchTakenLandsInTheSameRowsOrAfterTheLinesLastPoint) {
    const auto line = [](std::vector<FrontPoint> points) {
        PointEdit::LinePoints out{};
        std::copy(points.begin(), points.end(), out.begin());
        return out;
    };
    const PointEdit::LinePoints from =
        line({{1, 1, 1}, {2, 2, 0}, {3, 3, 1}, {4, 4, 1}, {5, 5, 0}});
    const PointEdit::LinePoints three = line({{10, 10, 1}, {20, 20, 1}, {30, 30, 1}});
    // Slots first to last, both included, land in the same slots as long as that leaves no gap.
    // Three points end at slot 2, so slot 4 alone goes to slot 3, and into an empty line slots 3
    // and 4 become 0 and 1. With 2 to 4, slot 2 is replaced and the other two lengthen the line.
    const struct {
        const char* what;
        PointEdit::LinePoints into;
        int first, last;
        PointEdit::LinePoints made;
    } cases[] = {
        {"into the same rows, the rest kept", three, 1, 1,
         line({{10, 10, 1}, {2, 2, 0}, {30, 30, 1}})},
        {"on past the line's end", three, 2, 4,
         line({{10, 10, 1}, {20, 20, 1}, {3, 3, 1}, {4, 4, 1}, {5, 5, 0}})},
        {"after a line that ends before it", three, 4, 4,
         line({{10, 10, 1}, {20, 20, 1}, {30, 30, 1}, {5, 5, 0}})},
        {"into an empty line", line({}), 3, 4, line({{4, 4, 1}, {5, 5, 0}})},
        {"the whole line", line({}), 0, 4, from},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PointEdit::withStretch(c.into, from, c.first, c.last), c.made);
    }
}

TEST(MapSnap, ANudgeStepsFromOneMultipleOfTheStepToTheNext) {
    // A value between two multiples uses its first step to reach the next one: 333 by +1 of 10 is
    // 340 and by -1 is 330, while 330, already on one, goes a full step to 340 or 320. Three steps
    // of 5 from 12 pass 15 and 20 to 25. Below zero, down still means down: -7 by -1 of 5 is -10.
    const struct {
        int value, steps, step, expected;
    } cases[] = {
        {333, 1, 1, 334},  {333, -10, 1, 323}, {330, 1, 10, 340},
        {333, 1, 10, 340}, {333, -1, 10, 330}, {330, -1, 10, 320},
        {-5, 1, 5, 0},     {-7, -1, 5, -10},   {12, 3, 5, 25},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MapSnap::stepAlong(c.value, c.steps, c.step), c.expected)
            << c.value << " by " << c.steps << " of " << c.step;
    }
}
