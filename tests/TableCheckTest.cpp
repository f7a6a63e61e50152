// The checks of a table and of the grid against it: each finding with its severity and place,
// the clean table, the edge rows 01 and 29 and line 20.
#include <functional>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "MemoryPointGrid.h"
#include "TestSupport.h"
#include "frontline/MapSnap.h"
#include "frontline/Module1.h"
#include "frontline/TableCheck.h"

namespace {

using Kind = CheckFinding::Kind;
using Severity = CheckFinding::Severity;

struct Found {
    Kind kind;
    Severity severity;
    int line;
    int row;
    // Lets EXPECT_EQ compare two whole vectors of Found.
    bool operator==(const Found&) const = default;
};

// googletest finds this by argument-dependent lookup when a comparison fails, so it has to stay in
// the same namespace as Found. The row is printed as stored, counted from 0.
void PrintTo(const Found& f, std::ostream* out) {
    *out << "{kind " << int(f.kind) << ", " << CheckFinding::severityName(f.severity).toStdString()
         << ", line " << f.line << ", row " << f.row << "}";
}

// A table, the line the grid shows, and the grid as shown, then typed into.
struct Scene {
    FrontLineTable table;
    // Counted from 1, unlike the slot that table.at takes.
    int line = 1;
    MemoryPointGrid grid;

    // Fills all rows of the grid from the table by way of a Module1, as the line `line` is shown.
    // Call it after the table and `line` are set and before any typing: it overwrites typed rows,
    // and a table changed afterwards would differ from the grid and be reported as rows not
    // stored.
    void show() {
        Module1 module;
        module.table = table;
        for (int i = 0; i < PointGrid::kRows; ++i) {
            grid.setRow(i, module.shownRow(qint16(line), i));
        }
    }
};

// A full line of 29 points inside the map, none crossing line 1 of the cases.
void fullLine(FrontLineTable& t, int slot) {
    // x runs from 10 to 10 + 28 * 20 = 570 at a constant y of 300, and the last slot, 28, gets
    // paint 0. No slot stays empty, so the line has no end mark behind it.
    for (int i = 0; i < PointGrid::kRows; ++i) {
        t.at(slot, i) = {qint16(10 + i * 20), qint16(300), qint16(i % 2)};
    }
}

// Keeps the order of the findings, so the expected lists of the cases fix the order too.
std::vector<Found> found(const std::vector<CheckFinding>& findings) {
    std::vector<Found> out;
    for (const CheckFinding& f : findings) {
        out.push_back({f.kind, f.severity, f.line, f.row});
    }
    return out;
}

}  // namespace

TEST(TableCheck, EachFindingWithItsSeverityAndPlace) {
    // The expected findings are complete: a case fails on a finding too many as well as on one too
    // few.
    const struct {
        const char* name;
        std::function<void(Scene&)> make;  // the table, then show(), then any typing
        std::vector<Found> expected;
    } cases[] = {
        {"a clean table, shown as it is stored",
         [](Scene& s) {
             s.table.at(0, 0) = {10, 20, 1};
             s.table.at(0, 1) = {100, 200, 0};
             fullLine(s.table, 19);
             s.show();
         },
         {}},
        {"a point behind the line's first empty slot",
         [](Scene& s) {
             s.table.at(0, 0) = {10, 20, 1};
             s.table.at(0, 1) = {100, 200, 0};
             // Slot 2 stays empty, so the line ends after two points and the one in slot 3 lies
             // behind that end.
             s.table.at(0, 3) = {7, 7, 1};
             s.show();
         },
         {{Kind::BehindTheEnd, Severity::Warning, 1, 3}}},
        {"a line of one point, on line 20",
         [](Scene& s) {
             // (640, 320) is the far corner of the map area and still counts as inside: only the
             // single point is noted.
             s.table.at(19, 0) = {640, 320, 0};
             s.show();
         },
         {{Kind::OnePoint, Severity::Note, 20, 0}}},
        {"points outside the map area, at row 01 and row 29",
         [](Scene& s) {
             fullLine(s.table, 4);
             // Each point is off by one unit: x is -1 here, and y is 321 in the last slot, where
             // 320 would still be inside.
             s.table.at(4, 0) = {-1, 300, 0};
             s.table.at(4, 28) = {600, 321, 0};
             s.show();
         },
         {{Kind::OffTheMap, Severity::Note, 5, 0}, {Kind::OffTheMap, Severity::Note, 5, 28}}},
        {"two lines that cross, line 20 one of them",
         [](Scene& s) {
             // The diagonals y = x and y = 110 - x meet at (55, 55), inside both segments. One
             // finding is expected, placed on the lower line number.
             s.table.at(0, 0) = {10, 10, 1};
             s.table.at(0, 1) = {100, 100, 1};
             s.table.at(19, 0) = {10, 100, 1};
             s.table.at(19, 1) = {100, 10, 1};
             s.show();
         },
         {{Kind::Crossing, Severity::Warning, 1, 0}}},
        {"lines that only meet at a point, or touch, do not cross",
         [](Scene& s) {
             s.table.at(0, 0) = {10, 10, 1};
             s.table.at(0, 1) = {50, 50, 1};
             s.table.at(1, 0) = {50, 50, 1};
             s.table.at(1, 1) = {90, 10, 1};
             s.table.at(2, 0) = {30, 100, 1};
             s.table.at(2, 1) = {30, 30, 1};  // ends on line 1
             s.show();
         },
         {}},
        {"a line that crosses itself, at its place of the first segment",
         [](Scene& s) {
             // The third segment, from (100, 150) to (50, 50), cuts the first one at (75, 100).
             // The finding names the earlier of the two segments, which starts in row 0.
             s.table.at(3, 0) = {10, 100, 1};
             s.table.at(3, 1) = {100, 100, 1};
             s.table.at(3, 2) = {100, 150, 1};
             s.table.at(3, 3) = {50, 50, 1};
             s.show();
         },
         {{Kind::SelfCrossing, Severity::Warning, 4, 0}}},
        {"a line that turns back on its last point does not cross itself",
         [](Scene& s) {
             // The last segment retraces the second one and stops at (100, 100), where the first
             // segment ends. That is contact without a crossing, and no overlap is reported
             // either.
             s.table.at(3, 0) = {10, 100, 1};
             s.table.at(3, 1) = {100, 100, 1};
             s.table.at(3, 2) = {100, 150, 1};
             s.table.at(3, 3) = {100, 100, 1};
             s.show();
         },
         {}},
        {"a stretch of one line on another, named on the line lying there",
         [](Scene& s) {
             s.table.at(1, 0) = {10, 10, 1};
             s.table.at(1, 1) = {200, 10, 1};
             s.table.at(6, 0) = {300, 200, 1};
             s.table.at(6, 1) = {20, 10, 1};  // points 02 to 04 on line 2's segment
             s.table.at(6, 2) = {100, 10, 1};
             s.table.at(6, 3) = {150, 10, 1};
             s.show();
         },
         {{Kind::LiesOn, Severity::Warning, 7, 1}}},
        {"two lines the same: the later is named, once",
         [](Scene& s) {
             for (const int slot : {1, 6}) {
                 s.table.at(slot, 0) = {10, 10, 1};
                 s.table.at(slot, 1) = {100, 50, 1};
                 s.table.at(slot, 2) = {200, 10, 1};
             }
             s.show();
         },
         {{Kind::LiesOn, Severity::Warning, 7, 0}}},
        {"lines that share one point only, or a point of one on the other, lie apart",
         [](Scene& s) {
             s.table.at(1, 0) = {10, 10, 1};
             s.table.at(1, 1) = {200, 10, 1};
             s.table.at(6, 0) = {100, 10, 1};
             s.table.at(6, 1) = {100, 200, 1};
             s.show();
         },
         {}},
        {"a stored point the file cannot hold",
         [](Scene& s) {
             // An x of 9000 is above the 8191 the file can hold and also outside the map, so two
             // findings fall on the same row, the error first.
             s.table.at(2, 0) = {9000, 20, 1};
             s.table.at(2, 1) = {100, 20, 1};
             s.show();
         },
         {{Kind::CannotBeHeld, Severity::Error, 3, 0}, {Kind::OffTheMap, Severity::Note, 3, 0}}},
        {"a row typed but not stored, at row 01",
         [](Scene& s) {
             s.table.at(0, 0) = {10, 20, 1};
             s.table.at(0, 1) = {100, 200, 0};
             s.show();
             // A row is given as the text of X, the text of Y and the tick. Only X differs from
             // the stored 10.
             s.grid.setRow(0, {"15", "20", true});
         },
         {{Kind::Uncommitted, Severity::Note, 1, 0}}},
        {"a tick changed, at row 29 of a full line 20",
         [](Scene& s) {
             fullLine(s.table, 19);
             // Has to be set before show(), which fills the grid with this line; the same number
             // is later passed to the check.
             s.line = 20;
             s.show();
             GridRow last = s.grid.row(28);
             // Both numbers stay as stored, so the tick alone must be enough for a finding.
             last.visible = !last.visible;
             s.grid.setRow(28, last);
         },
         {{Kind::Uncommitted, Severity::Note, 20, 28}}},
        {"the same number written otherwise is stored already",
         [](Scene& s) {
             s.table.at(0, 0) = {10, 20, 1};
             s.table.at(0, 1) = {100, 200, 0};
             s.show();
             // The blank is ignored and 100.4 becomes 100, the stored x. The comparison is
             // therefore by converted value and not by text.
             s.grid.setRow(1, {" 100.4", "200", false});
         },
         {}},
        {"a cleared X whose point is still stored",
         [](Scene& s) {
             s.table.at(0, 0) = {10, 20, 1};
             s.table.at(0, 1) = {100, 200, 0};
             s.show();
             // The table still holds (100, 200) here, which makes this an error, while a row
             // without X over an empty slot is only a note.
             s.grid.setRow(1, {"", "200", false});
         },
         {{Kind::ClearedX, Severity::Error, 1, 1}}},
        {"a row with a Y or a tick but no X",
         [](Scene& s) {
             s.show();
             // The table is empty, so these rows have no stored point behind them. Row 5 has only
             // a Y and row 6 only a tick.
             s.grid.setRow(5, {"", "7", false});
             s.grid.setRow(6, {"", "", true});
         },
         {{Kind::NoX, Severity::Note, 1, 5}, {Kind::NoX, Severity::Note, 1, 6}}},
        {"a Y that a commit cannot convert, and an X too large",
         [](Scene& s) {
             s.show();
             s.grid.setRow(0, {"5", "abc", false});
             // 40000 is beyond the 32767 of a qint16, so it fails in the conversion already and is
             // reported like a text that is no number, not as a point outside the file's range.
             s.grid.setRow(1, {"40000", "5", false});
         },
         {{Kind::NotANumber, Severity::Error, 1, 0}, {Kind::NotANumber, Severity::Error, 1, 1}}},
        {"0 and 0 typed before stored points end the line there",
         [](Scene& s) {
             s.table.at(0, 0) = {10, 20, 1};
             s.table.at(0, 1) = {100, 200, 0};
             s.show();
             // A point at (0, 0) stands for an empty slot whatever its tick, so storing this would
             // leave the point in row 1 behind the end of the line.
             s.grid.setRow(0, {"0", "0", true});
         },
         {{Kind::EndsTheLine, Severity::Warning, 1, 0}, {Kind::Uncommitted, Severity::Note, 1, 0}}},
        {"0 and 0 end the line before a point in row 29",
         [](Scene& s) {
             fullLine(s.table, 0);
             s.show();
             // Row 28 is the only point left behind the new end, so the search for one has to
             // reach the last row.
             s.grid.setRow(27, {"0", "0", false});
         },
         {{Kind::EndsTheLine, Severity::Warning, 1, 27},
          {Kind::Uncommitted, Severity::Note, 1, 27}}},
        {"0 and 0 end the line before a stored point whose X was cleared",
         [](Scene& s) {
             s.table.at(0, 0) = {10, 20, 1};
             s.table.at(0, 1) = {100, 200, 0};
             s.show();
             s.grid.setRow(0, {"0", "0", false});
             // A cleared X does not remove the stored point, so row 1 still counts as a point
             // behind the end. The findings come row by row.
             s.grid.setRow(1, {"", "200", false});
         },
         {{Kind::EndsTheLine, Severity::Warning, 1, 0},
          {Kind::Uncommitted, Severity::Note, 1, 0},
          {Kind::ClearedX, Severity::Error, 1, 1}}},
        {"0 and 0 typed into the last point only delete it",
         [](Scene& s) {
             s.table.at(0, 0) = {10, 20, 1};
             s.table.at(0, 1) = {100, 200, 0};
             s.show();
             // No point follows row 1, so the line is merely shortened and there is no warning.
             s.grid.setRow(1, {"0", "0", false});
         },
         {{Kind::Uncommitted, Severity::Note, 1, 1}}},
        {"a typed point the file cannot hold",
         [](Scene& s) {
             s.table.at(0, 0) = {10, 20, 1};
             s.table.at(0, 1) = {100, 200, 0};
             s.show();
             // 9000 fits a qint16 but is above the 8511 that Y may have in the file, so it
             // converts and is refused for its range.
             s.grid.setRow(1, {"100", "9000", false});
         },
         {{Kind::CannotBeHeld, Severity::Error, 1, 1}, {Kind::Uncommitted, Severity::Note, 1, 1}}},
    };
    for (const auto& c : cases) {
        // A new scene for every case: neither the table nor typed rows carry over.
        Scene s;
        c.make(s);
        EXPECT_EQ(found(TableCheck::ofAll(s.table, s.grid, s.line)), c.expected) << c.name;
    }
}

TEST(TableCheck, ALineOverItselfOrAnotherIsSaidWithItsPoints) {
    FrontLineTable t;
    // Line 4 doubles back across its first stretch twice; line 7 lies on line 2.
    const std::vector<FrontPoint> four{{10, 100, 1}, {100, 100, 1}, {100, 150, 1},
                                       {50, 50, 1},  {40, 150, 1},  {40, 60, 1}};
    // The stretch from 01 to 02 lies on y = 100 and is cut three times: at x = 75 by 03–04, at x =
    // 45 by 04–05 and at x = 40 by 05–06. The sentence names the first and counts the other two.
    for (std::size_t i = 0; i < four.size(); ++i) {
        t.at(3, int(i)) = four[i];
    }
    t.at(1, 0) = {10, 10, 1};
    t.at(1, 1) = {200, 10, 1};
    for (int i = 0; i < 5; ++i) {
        t.at(6, i) = {qint16(20 + 30 * i), 10, 1};
    }
    const std::vector<CheckFinding> f = TableCheck::ofLines(TableCheck::linesOf(t));
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].text,
              "line 4 crosses itself between points 01–02 and 03–04 and 2 more places: a front "
              "that crosses itself is a design error the target program does not catch; move a "
              "point of one of the two stretches");
    // Ringed on the map where it crosses, while line 4 is current.
    Module1 module;
    module.table = t;
    module.currentLine = 4;
    const MemoryPointGrid grid;
    // The first crossing: from (100, 150) to (50, 50), y = 100 is reached halfway, at x = 75.
    EXPECT_EQ(MapSnap::placeOf(f[0], module, grid), QPointF(75, 100));
    EXPECT_EQ(f[1].text,
              "line 7 lies on line 2 from point 01 to 05: the target program draws one over the "
              "other, and only one shows; move line 7's points, or delete them if they went to "
              "the wrong line");
    EXPECT_EQ(f[1].otherLine, 2);
}

TEST(TableCheck, SentencesSayWhatHappensAndWhere) {
    Scene s;
    s.table.at(0, 0) = {10, 10, 1};
    s.table.at(0, 1) = {100, 100, 1};
    s.table.at(0, 2) = {10, 190, 1};
    s.table.at(1, 0) = {10, 100, 1};
    s.table.at(1, 1) = {100, 15, 1};
    s.table.at(1, 2) = {100, 150, 1};
    s.table.at(1, 3) = {20, 150, 1};
    s.show();
    s.grid.setRow(4, {"9000", "5", false});
    s.grid.setRow(5, {"5", "9000", false});
    const std::vector<CheckFinding> f = TableCheck::ofAll(s.table, s.grid, 1);
    ASSERT_EQ(f.size(), 5u);
    // The first crossing found, in grid units, and how many more there are.
    EXPECT_EQ(f[0].kind, Kind::Crossing);
    EXPECT_EQ(f[0].otherLine, 2);
    EXPECT_EQ(f[0].text,
              "line 1 crosses line 2 at grid 56.3, 56.3 and 1 more place: fronts that cross are "
              "a design error the target program does not catch; move a point of one of them");
    EXPECT_EQ(f[1].text,
              "X 9000 is outside -8032 to 8191, which the file cannot hold: Save will "
              "refuse until it is changed");
    EXPECT_EQ(f[2].kind, Kind::Uncommitted);
    EXPECT_EQ(f[2].text, "typed, not stored yet: Refresh, a line switch or Save stores it");
    // Y has bounds of its own.
    EXPECT_EQ(f[3].text,
              "Y 9000 is outside -6432 to 8511, which the file cannot hold: Save will "
              "refuse until it is changed");
    // A save stores a typed row first; what it would not write is a cleared X, whose point
    // stays, and a text that stops it.
    EXPECT_FALSE(TableCheck::hasUnstoredEdits(f));
    // Clears the X of the stored point (10, 10). The next setRow replaces this row, so each of the
    // two reasons is tested alone.
    s.grid.setRow(0, {"", "10", true});
    EXPECT_TRUE(TableCheck::hasUnstoredEdits(TableCheck::ofAll(s.table, s.grid, 1)));
    s.grid.setRow(0, {"10", "x", true});
    EXPECT_TRUE(TableCheck::hasUnstoredEdits(TableCheck::ofAll(s.table, s.grid, 1)));
}
