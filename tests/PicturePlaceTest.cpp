#include <gtest/gtest.h>

#include <cmath>

#include "frontline/PicturePlace.h"

namespace {

using Place = WorldFile::Place;
const QSize kSource(200, 100);

// Places read from world files: tiny and huge pixels, numbers of 15 and 17 significant digits,
// a turned picture.
const Place kPlaces[] = {
    {1e-11, 0, 0, -1e-11, 5e-12, 7e-12},
    {1e300, 0, 0, -1e300, 1e300, -1e300},
    {1e-200, 1e200, -1e200, 1e-200, 3, 4},
    {0.30000000000000004, 0, 0, 123456789012345.0, 0.1, 2.5},
    {0.1999786365, 0.2, -0.2, 0.1999786365, 12.3456789012345, -0.078},
};

}  // namespace

TEST(PicturePlace, AChangeTouchesOnlyTheNumbersItMust) {
    for (const Place& p : kPlaces) {
        SCOPED_TRACE(p.a);
        // The corner's X typed: C alone changes, to put the corner there.
        const Place x = PicturePlace::withPart(p, kSource, PicturePlace::Part::X, 12.5);
        EXPECT_EQ((Place{p.a, p.d, p.b, p.e, x.c, p.f}), x);
        EXPECT_EQ(x.c, 12.5 + p.a / 2 + p.b / 2);
        // Its Y: F alone.
        const Place y = PicturePlace::withPart(p, kSource, PicturePlace::Part::Y, -3);
        EXPECT_EQ((Place{p.a, p.d, p.b, p.e, p.c, y.f}), y);
        // Moved: C and F alone, by what the drag moved.
        const Place moved = PicturePlace::movedBy(p, 40, 20);
        EXPECT_EQ((Place{p.a, p.d, p.b, p.e, p.c + 40, p.f + 20}), moved);
    }
    // Scaled: the turn and the shear stay, the corner under the drag stays put.
    const Place turned{2, 1, -1, 2, 10, 20};
    const Place doubled = PicturePlace::scaledBy(turned, 2, 9.5, 18.5);
    EXPECT_EQ(doubled.a, 4);
    EXPECT_EQ(doubled.d, 2);
    EXPECT_EQ(doubled.b, -2);
    EXPECT_EQ(doubled.e, 4);
    EXPECT_DOUBLE_EQ(PicturePlace::scaleOf(doubled, kSource),
                     2 * PicturePlace::scaleOf(turned, kSource));
    EXPECT_EQ(WorldFile::cornersOf(PicturePlace::scaledBy(turned, 2, 0, 0)).dx,
              2 * WorldFile::cornersOf(turned).dx);
    // What cannot be kept is told apart.
    EXPECT_TRUE(PicturePlace::isFinite(kPlaces[1]));
    EXPECT_FALSE(PicturePlace::isFinite(PicturePlace::scaledBy(kPlaces[1], 1e10, 0, 0)));
}
