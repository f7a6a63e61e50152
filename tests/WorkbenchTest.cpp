// The workbench that owns the windows: each made once, when first asked for, hidden until shown;
// a window made before or after another is shown follows the same work; two workbenches share
// nothing, for no window is reached through a global.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QGraphicsItem>
#include <QGraphicsView>

#include "TestWorkbench.h"
#include "map/MapItems.h"

namespace {

// The lines of a small file: line 1 of three points, two segments drawn.
FrontLineTable threePoints() {
    FrontLineTable table;
    table.at(0, 0) = {100, 100, 1};
    table.at(0, 1) = {200, 150, 1};
    table.at(0, 2) = {300, 100, 1};
    return table;
}

int segmentsOnTheMap(const MapWindow& map) {
    int n = 0;
    // The scene's items are counted, not what the view happens to show, so neither scrolling nor
    // zoom changes the result.
    for (QGraphicsItem* item :
         map.findChild<QGraphicsView*>(QStringLiteral("mapView"))->scene()->items()) {
        // The cast gives null for an item of another kind, and the comparison adds 0 or 1.
        n += qgraphicsitem_cast<SegmentItem*>(item) != nullptr;
    }
    return n;
}

// Hidden windows are top-level widgets too, so one that is made but not yet shown is counted. The
// count covers the whole application, not one workbench.
template <typename W>
int windowsOfKind() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        n += qobject_cast<W*>(w) != nullptr;
    }
    return n;
}

class WorkbenchWindows : public ::testing::Test {
  protected:
    // Because windowsOfKind sees the whole application, windows left over in Windows could upset
    // the counts; they are reset on both sides of a test.
    void SetUp() override { Windows::reset(); }
    void TearDown() override { Windows::reset(); }
};

}  // namespace

TEST_F(WorkbenchWindows, EachWindowIsMadeOnceWhenFirstAskedForAndHiddenUntilShown) {
    Workbench bench;
    // Making the workbench alone makes no preview. Form2() makes one on demand, while map() only
    // reports, giving null until the map exists.
    EXPECT_EQ(windowsOfKind<Form2>(), 0);
    EXPECT_EQ(bench.map(), nullptr);
    Form2& preview = bench.Form2();
    EXPECT_EQ(windowsOfKind<Form2>(), 1);
    EXPECT_TRUE(preview.isHidden());
    bench.Form1().show();
    bench.showMap();
    // Comparing addresses shows that it is the same window, which a count of one alone would not
    // prove.
    EXPECT_EQ(&bench.Form2(), &preview);
    EXPECT_TRUE(preview.isHidden());  // the other windows shown, the preview still not
    EXPECT_EQ(windowsOfKind<Form2>(), 1);
    bench.showPreview(false);
    EXPECT_TRUE(preview.isVisible());
    EXPECT_EQ(&bench.Form2(), &preview);
    ASSERT_NE(bench.map(), nullptr);
    EXPECT_EQ(windowsOfKind<MapWindow>(), 1);
    bench.showMap();
    EXPECT_EQ(windowsOfKind<MapWindow>(), 1);
}

TEST_F(WorkbenchWindows, AWindowMadeBeforeOrAfterAnotherIsShownFollowsTheWork) {
    const struct {
        const char* order;
        std::function<void(Workbench&)> make;
    } orders[] = {
        {"the preview, then the map shown",
         [](Workbench& b) {
             b.Form2();
             b.showMap();
         }},
        {"the map shown, then the preview",
         [](Workbench& b) {
             b.showMap();
             b.Form2();
         }},
        {"the map shown after a load", [](Workbench&) {}},
    };
    // In the third order the test does not ask for the preview until its description is read,
    // after the load, so a new window must take up work already there and not just wait for the
    // next change.
    for (const auto& o : orders) {
        Workbench bench;
        bench.Form1().show();
        o.make(bench);
        // The table is handed over with the path, so no file has to exist under /scenario.
        bench.session().load(QStringLiteral("/scenario/FRNTLINE.DAT"), threePoints());
        bench.showMap();
        EXPECT_EQ(bench.Form2().accessibleDescription(),
                  "Line 1 over the map area: 3 points, 2 segments drawn")
            << o.order;
        EXPECT_EQ(segmentsOnTheMap(*bench.map()), 2) << o.order;
        EXPECT_EQ(bench.Form1().findChild<QComboBox*>(QStringLiteral("Combo1"))->currentText(), "1")
            << o.order;
    }
}

// Both maps are shown before the load, so the second has every chance to react to it; its zero
// segments then mean that the load did not reach it.
TEST_F(WorkbenchWindows, TwoWorkbenchesShareNothing) {
    Workbench one;
    Workbench two;
    one.showMap();
    two.showMap();
    one.session().load(QStringLiteral("/scenario/FRNTLINE.DAT"), threePoints());
    EXPECT_NE(&one.Form2(), &two.Form2());
    EXPECT_EQ(segmentsOnTheMap(*one.map()), 2);
    EXPECT_EQ(segmentsOnTheMap(*two.map()), 0);
    EXPECT_EQ(two.session().module().table, FrontLineTable{});
    EXPECT_EQ(two.Form2().accessibleDescription(), "The map area; no line is drawn yet");
    EXPECT_EQ(two.Form1().findChild<QComboBox*>(QStringLiteral("Combo1"))->currentText(), "");
}
