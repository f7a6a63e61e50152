// A window placed beside another: to the right when there is room, else to the left, else on
// the side with more room, always within the screen.
#include <gtest/gtest.h>

#include "frontline/WindowPlacement.h"

// Runs a table of cases through WindowPlacement::beside and compares the exact rectangle that
// comes back. Every row carries its own screen, so screens that do not start at (0, 0) go through
// the same checks.
TEST(WindowPlacement, BesideTheOtherOnTheSideWithRoomWithinTheScreen) {
    const QRect screen(0, 0, 1920, 1080);
    const struct {
        const char* what;
        QRect other;
        QSize size;
        QRect screen;
        // Beside {300, 0, 700, 500} the right has 1920 - 1000 = 920 free and the left 300, so a
        // width of 1100 shrinks to 920.
        QRect expected;
    } cases[] = {
        {"room on the right", {0, 0, 700, 500}, {1100, 700}, screen, {700, 0, 1100, 700}},
        {"room on the left only", {900, 100, 700, 500}, {800, 600}, screen, {100, 100, 800, 600}},
        {"narrowed to the right, which has more room",
         {300, 0, 700, 500},
         {1100, 700},
         screen,
         {1000, 0, 920, 700}},
        {"narrowed to the left, which has more room",
         {1000, 0, 700, 500},
         {1100, 700},
         screen,
         {0, 0, 1000, 700}},
        {"too little room on either side: over it, on the side with more",
         {600, 0, 900, 500},
         {1100, 700},
         screen,
         {0, 0, 1100, 700}},
        {"moved up to fit below", {0, 800, 700, 200}, {1100, 700}, screen, {700, 380, 1100, 700}},
        {"larger than the screen, narrowed beside",
         {0, 0, 700, 500},
         {2000, 1200},
         screen,
         {700, 0, 1220, 1080}},
        {"larger than the screen, over it",
         {0, 0, 1500, 500},
         {2000, 1200},
         screen,
         {0, 0, 1920, 1080}},
        {"a second screen to the right",
         {1920, 0, 700, 500},
         {1100, 700},
         QRect(1920, 0, 1920, 1080),
         {2620, 0, 1100, 700}},
        {"a panel at the top",
         {0, 0, 700, 500},
         {1100, 700},
         QRect(0, 30, 1920, 1050),
         {700, 30, 1100, 700}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // In these rows 800 divides narrowing from overlapping: gaps of 920 and 1000 are filled,
        // but with 420 and 600 the window keeps its 1100 and covers the other.
        const QRect placed = WindowPlacement::beside(c.other, c.size, c.screen, 800);
        EXPECT_EQ(placed, c.expected);
        // Checked apart from the table, so an expected rectangle mistyped beyond the screen fails
        // too.
        EXPECT_TRUE(c.screen.contains(placed));
    }
}
