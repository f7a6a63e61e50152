#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <QImage>

#include "TracePictures.h"
#include "frontline/LineSimplify.h"
#include "frontline/PicturePlace.h"
#include "picture/PictureReader.h"
#include "picture/PictureTrace.h"

namespace {

const QTransform kStretched = PictureReader::toGrid(PicturePlace::fitted(QSize(1280, 640)),
                                                    QSize(1280, 640), QSize(1280, 640));

// The traced front, made a line of `budget` points, against the best line of that many for
// the true front: how much farther from the true front it lies. A trace that stops short is as
// far off as it misses; the ends are looked at apart.
double missedBy(const std::vector<QPointF>& traced, const std::vector<QPointF>& truth, int budget) {
    const LineSimplify::Line line = LineSimplify::simplify(traced, budget);
    const double best = LineSimplify::simplify(truth, budget).distance;
    return LineSimplify::distance(truth, line.points) - best;
}

}  // namespace

TEST(PictureTrace, TheFrontIsTracedAsCloseAsTheBudgetAllowsWhateverLiesOverIt) {
    const WorldFile::Place placed{0.5, 0, 0, 0.5, 100.25, 40.25};  // 800 x 400 from (100, 40)
    const QTransform byWorldFile = PictureReader::toGrid(placed, QSize(800, 400), QSize(800, 400));
    // The same picture read at half its size, as the map reads a large one.
    const QTransform readHalved = PictureReader::toGrid(PicturePlace::fitted(QSize(1280, 640)),
                                                        QSize(1280, 640), QSize(640, 320));
    struct Case {
        const char* what;
        QImage image;
        QTransform toGrid;
        bool along;
        double from;
        double to;
        double within;
    };
    const std::vector<Case> cases{
        {"two clean regions", regions({1280, 640}, kStretched, kNone), kStretched, false, 0, 640,
         1.5},
        {"noise", regions({1280, 640}, kStretched, kNoise), kStretched, false, 0, 640, 2},
        {"noise and JPEG", regions({1280, 640}, kStretched, kNoise | kJpeg), kStretched, false, 0,
         640, 2},
        {"a river and a label", regions({1280, 640}, kStretched, kRiver | kLabel | kJpeg),
         kStretched, false, 0, 640, 4},
        {"placed by a world file", regions({800, 400}, byWorldFile, kNoise), byWorldFile, false,
         100, 500, 1.5},
        // At one pixel a grid unit, compression moves the boundary by a pixel or two.
        {"read at half size", regions({640, 320}, readHalved, kJpeg), readHalved, false, 0, 640,
         3.5},
        {"a solid line", stroke({1280, 640}, kStretched, kNone, Qt::SolidLine), kStretched, true,
         60, 580, 1.5},
        {"a dashed line", stroke({1280, 640}, kStretched, kJpeg, Qt::DashLine), kStretched, true,
         60, 580, 3},
        {"lines crossing it", stroke({1280, 640}, kStretched, kCrossing, Qt::SolidLine), kStretched,
         true, 60, 580, 3},
        {"a label over it", stroke({1280, 640}, kStretched, kLabel | kNoise, Qt::SolidLine),
         kStretched, true, 60, 580, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clicks a little way into each region, or on the line at its two ends.
        const QPointF first = c.along ? waveAt(c.from) : waveAt(240) - QPointF(0, 40);
        const QPointF second = c.along ? waveAt(c.to) : waveAt(250) + QPointF(0, 40);
        const Result<std::vector<QPointF>> front =
            c.along ? PictureTrace::along(c.image, c.toGrid, first, second)
                    : PictureTrace::between(c.image, c.toGrid, first, second);
        ASSERT_TRUE(front) << front.error().toStdString();
        const std::vector<QPointF> truth = wave(c.from, c.to);
        for (const int budget : {8, 16, 29}) {
            EXPECT_LT(missedBy(*front, truth, budget), c.within) << budget << " points";
        }
        // From the end nearer the first click to the other, and no farther.
        const auto apart = [](QPointF a, QPointF b) {
            return std::hypot(a.x() - b.x(), a.y() - b.y());
        };
        EXPECT_LT(apart(front->front(), truth.front()), 5);
        EXPECT_LT(apart(front->back(), truth.back()), 5);
    }
}

TEST(PictureTrace, ClicksThatFindNoFrontSayWhy) {
    const QImage twoRegions = regions({1280, 640}, kStretched, kNone);
    // Two regions kept apart by a sea wider than a river.
    const QImage apart = paint({1280, 640}, kStretched, kNone, [](QPainter& painter) {
        painter.fillRect(QRectF(0, 0, 640, 320), kNorth);
        painter.fillRect(QRectF(0, 140, 640, 40), QColor(40, 60, 160));
        painter.fillRect(QRectF(0, 180, 640, 140), kSouth);
    });
    const QImage line = stroke({1280, 640}, kStretched, kNone, Qt::SolidLine);
    struct Case {
        const char* what;
        const QImage& image;
        bool along;
        QPointF first;
        QPointF second;
        QString error;
    };
    const std::vector<Case> cases{
        {"a click outside the picture",
         twoRegions,
         false,
         {100, 100},
         {100, 330},
         "100, 330 lies outside the picture"},
        {"two clicks in one region",
         twoRegions,
         false,
         {100, 20},
         {500, 30},
         "100, 20 and 500, 30 lie in one region: the picture has the same colour at both"},
        {"regions that do not meet",
         apart,
         false,
         {100, 100},
         {100, 250},
         "no boundary was found between the regions at 100, 100 and 100, 250 inside the map "
         "area"},
        {"a click on no line", line, true, waveAt(100) + QPointF(0, 30), waveAt(300),
         QStringLiteral("no line is drawn at %1, %2")
             .arg(100)
             .arg(QString::number(waveAt(100).y() + 30, 'g', 6))},
        {"a line's end off it", line, true, waveAt(100), {320, 10}, "no line is drawn at 320, 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<std::vector<QPointF>> front =
            c.along ? PictureTrace::along(c.image, kStretched, c.first, c.second)
                    : PictureTrace::between(c.image, kStretched, c.first, c.second);
        ASSERT_FALSE(front);
        EXPECT_EQ(front.error(), c.error);
    }
}
