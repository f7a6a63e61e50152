/*
 * Feeds PointText a grid, plain text and JSON, and checks the points or the refusal that comes
 * out. The plain form is one "x,y,visible" row a point, with 1 or 0 at the end; JSON is accepted
 * both as a single line object and as an object whose list holds one line. Refusals are matched by
 * a fragment of the message, so the wording around it may change.
 */
#include <gtest/gtest.h>

#include "MemoryPointGrid.h"
#include "TestSupport.h"
#include "frontline/PointText.h"

TEST(PointText, TheRowsWithPointsAsTextAndBack) {
    MemoryPointGrid grid;
    grid.setRow(0, {"10", "20", true});
    grid.setRow(1, {"-5", "300", false});
    grid.setRow(3, {"7", "7", false});  // behind a blank row: still a row with a point
    EXPECT_EQ(PointText::format(grid), "10,20,1\n-5,300,0\n7,7,0\n");
    // The blank row 2 leaves no trace in the text, so the point of row 3 comes back right behind
    // that of row 1.
    const auto back = PointText::parse(PointText::format(grid));
    ASSERT_TRUE(back) << back.error().toStdString();
    EXPECT_EQ(*back, (std::vector<FrontPoint>{{10, 20, 1}, {-5, 300, 0}, {7, 7, 0}}));
}

TEST(PointText, TheJsonOfOneLineIsReadToo) {
    for (
        const char* json :
        {R"({"line": 3, "points": [{"x": 1, "y": 2, "visible": true}, {"x": 3, "y": 4, "visible": false}]})",
         R"({"lines": [{"line": 3, "points": [{"x": 1, "y": 2, "visible": true}, {"x": 3, "y": 4, "visible": false}]}]})"}) {
        const auto points = PointText::parse(QString::fromUtf8(json));
        ASSERT_TRUE(points) << points.error().toStdString();
        EXPECT_EQ(*points, (std::vector<FrontPoint>{{1, 2, 1}, {3, 4, 0}}));
    }
}

TEST(PointText, WhatIsNoLineIsRefusedWithItsPlace) {
    QString thirty;
    // Counting from 1 gives 30 well-formed points, none of them at (0, 0), so the limit of 29 is
    // the sole reason to refuse.
    for (int i = 1; i <= 30; ++i) {
        thirty += QStringLiteral("%1,1,0\n").arg(i);
    }
    const struct {
        QString text;
        const char* why;
    } cases[] = {
        {"1,2\n", "line 1 of the text is not \"x,y,visible\""},
        {"1,2,1\n1.5,2,0", "line 2 of the text: x \"1.5\" is not a whole number"},
        {"1,abc,1", "line 1 of the text: y \"abc\" is not a whole number"},
        {"1,2,yes", "visible must be 1 or 0"},
        {thirty, "30 points; a line holds at most 29"},
        {"1,1,1\n0,0,1", "point 2 is at (0, 0)"},
        {"{\"lines\": []}", "the JSON holds 0 lines"},
        {"{\"line\": 1", "the JSON cannot be read"},
    };
    for (const auto& c : cases) {
        const auto points = PointText::parse(c.text);
        ASSERT_FALSE(points) << c.why;
        EXPECT_TRUE(points.error().contains(QString::fromUtf8(c.why)))
            << points.error().toStdString();
    }
}
