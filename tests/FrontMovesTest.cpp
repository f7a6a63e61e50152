/*
 * Runs a table of cases through FrontMoves::of, which compares two sets of front lines and gives a
 * finding for a line that has moved farther than a given distance. Each case builds its tables
 * with lineOf, and the loop boils the findings down to short strings to compare with the expected
 * ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontline/FrontLineTable.h"
#include "frontline/FrontMoves.h"

namespace {

// Line numbers count from 1 but the table's first index from 0, hence line - 1; the points fill
// the rows from 0 up.
FrontLineTable lineOf(int line, const std::vector<FrontPoint>& points) {
    FrontLineTable table;
    for (std::size_t i = 0; i < points.size(); ++i) {
        table.at(line - 1, int(i)) = points[i];
    }
    return table;
}

}  // namespace

TEST(FrontMoves, ALineIsNotedWhereItLiesFarthestFromTheScenarioBefore) {
    const std::vector<FrontPoint> straight{{100, 100, 1}, {100, 200, 1}, {100, 300, 1}};
    struct Case {
        const char* what;
        FrontLineTable before;
        FrontLineTable now;
        int from;
        std::vector<std::string> notes;  // "line row distance"
    };
    // Distance is measured to the front between points, not from point to point. With the bulge
    // gone, the old point (150, 200) lies 50.0 from the front at x = 100, though 51.0 from its
    // nearest point (100, 190), which only supplies the row, 1. When a whole line shifts evenly,
    // the first row is named.
    const std::vector<Case> cases{
        {"the same line", lineOf(3, straight), lineOf(3, straight), 20, {}},
        {"moved east as a whole",
         lineOf(3, straight),
         lineOf(3, {{130, 100, 1}, {130, 200, 1}, {130, 300, 1}}),
         20,
         {"3 0 30.0"}},
        {"a point put in along the same front, and one hidden: no move",
         lineOf(3, straight),
         lineOf(3, {{100, 100, 1}, {100, 150, 0}, {100, 200, 1}, {100, 300, 1}}),
         20,
         {}},
        {"a bulge at one point",
         lineOf(3, straight),
         lineOf(3, {{100, 100, 1}, {125, 200, 1}, {100, 300, 1}}),
         20,
         {"3 1 25.0"}},
        {"a bulge gone: at the point nearest to where it was",
         lineOf(5, {{100, 100, 1}, {150, 200, 1}, {100, 300, 1}}),
         lineOf(5, {{100, 100, 1}, {100, 190, 1}, {100, 300, 1}}),
         20,
         {"5 1 50.0"}},
        {"exactly the distance noted from",
         lineOf(3, straight),
         lineOf(3, {{120, 100, 1}, {120, 200, 1}, {120, 300, 1}}),
         20,
         {}},
        {"a smaller distance set",
         lineOf(3, straight),
         lineOf(3, {{110, 100, 1}, {110, 200, 1}, {110, 300, 1}}),
         5,
         {"3 0 10.0"}},
        {"a line only one of them has", lineOf(3, straight), lineOf(4, straight), 20, {}},
        {"a line of one point",
         lineOf(1, {{10, 10, 1}}),
         lineOf(1, {{10, 40, 1}}),
         20,
         {"1 0 30.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> notes;
        for (const CheckFinding& f : FrontMoves::of(c.before, c.now, c.from, "SCEN01")) {
            EXPECT_EQ(f.kind, CheckFinding::Kind::MovedFront);
            EXPECT_EQ(f.severity, CheckFinding::Severity::Note);
            EXPECT_EQ(f.x, c.now.at(f.line - 1, f.row).x);
            EXPECT_TRUE(f.text.contains(" from where SCEN01 has it")) << f.text.toStdString();
            // Sections count from 0, so this is the sixth word of the sentence; rewording the text
            // before it breaks the cases.
            const QString distance = f.text.section(u' ', 5, 5);
            notes.push_back(
                QStringLiteral("%1 %2 %3").arg(f.line).arg(f.row).arg(distance).toStdString());
        }
        EXPECT_EQ(notes, c.notes);
    }
}
