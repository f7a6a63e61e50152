#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "frontline/LineSimplify.h"
#include "frontline/PicturePlace.h"
#include "picture/PictureTrace.h"

namespace {

// A front across the map, in grid units: a long wave with a shorter one on it.
QPointF waveAt(double x) {
    constexpr double pi = std::numbers::pi;
    return {x, 160 + 60 * std::sin(2 * pi * 1.5 * x / 640) + 18 * std::sin(2 * pi * 5 * x / 640)};
}

std::vector<QPointF> wave(double from, double to) {
    std::vector<QPointF> front;
    for (int i = 0; i <= 2000; ++i) {
        front.push_back(waveAt(from + (to - from) * i / 2000));
    }
    return front;
}

QPainterPath pathOf(const std::vector<QPointF>& points) {
    QPainterPath path(points.front());
    for (const QPointF& p : points) {
        path.lineTo(p);
    }
    return path;
}

const QColor kNorth(230, 200, 150);
const QColor kSouth(170, 200, 140);
const QColor kPaper(240, 235, 220);
const QColor kInk(150, 20, 20);

// What each picture may have drawn over it, in grid units.
enum Extra : unsigned { kNone = 0, kNoise = 1, kJpeg = 2, kRiver = 4, kLabel = 8, kCrossing = 16 };

// A picture of `size` pixels lying at `place`, painted in grid units, then spoilt as asked.
QImage paint(QSize size, const QTransform& toGrid, unsigned extras,
             const std::function<void(QPainter&)>& draw) {
    QImage image(size, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(toGrid.inverted());
        draw(painter);
        if (extras & kRiver) {
            painter.setPen(QPen(QColor(60, 90, 200), 2.5, Qt::SolidLine, Qt::RoundCap));
            painter.drawPath(pathOf({{300, 20}, {310, 120}, {296, 200}, {305, 300}}));
        }
        if (extras & kCrossing) {
            painter.setPen(QPen(kInk, 2.5));
            painter.drawLine(QPointF(200, 60), QPointF(260, 280));
            painter.drawLine(QPointF(420, 280), QPointF(480, 40));
        }
        if (extras & kLabel) {
            QFont font;
            font.setPixelSize(14);
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QPointF(440, waveAt(480).y() + 5), QStringLiteral("VII ARMY"));
        }
    }
    if (extras & kNoise) {
        std::mt19937 random(7);
        std::uniform_int_distribution<int> noise(-12, 12);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const auto spoil = [&](int c) { return std::clamp(c + noise(random), 0, 255); };
                row[x] = qRgb(spoil(qRed(row[x])), spoil(qGreen(row[x])), spoil(qBlue(row[x])));
            }
        }
    }
    if (extras & kJpeg) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 60);
        image = QImage::fromData(bytes, "JPEG");
    }
    return image;
}

// Two countries, the south below the wave.
QImage regions(QSize size, const QTransform& toGrid, unsigned extras) {
    return paint(size, toGrid, extras, [](QPainter& painter) {
        painter.fillRect(QRectF(-100, -100, 840, 520), kNorth);
        std::vector<QPointF> south = wave(-100, 740);
        south.insert(south.end(), {{740, 420}, {-100, 420}});
        painter.setPen(Qt::NoPen);
        painter.setBrush(kSouth);
        painter.drawPath(pathOf(south));
    });
}

// The wave drawn as a line on paper, solid or dashed.
QImage stroke(QSize size, const QTransform& toGrid, unsigned extras, Qt::PenStyle style) {
    return paint(size, toGrid, extras, [style](QPainter& painter) {
        painter.fillRect(QRectF(-100, -100, 840, 520), kPaper);
        painter.setPen(QPen(kInk, 2.5, style, Qt::FlatCap));
        painter.drawPath(pathOf(wave(40, 600)));
    });
}

const QTransform kStretched = PictureTrace::toGrid(PicturePlace::fitted(QSize(1280, 640)),
                                                   QSize(1280, 640), QSize(1280, 640));

// The traced front, made a line of `budget` points, against the best line of that many for
// the true front: how much farther from the true front it lies. A trace that stops short or
// runs past the front's end is as far off as it misses.
double missedBy(const std::vector<QPointF>& traced, const std::vector<QPointF>& truth, int budget) {
    const LineSimplify::Line line = LineSimplify::simplify(traced, budget);
    const double best = LineSimplify::simplify(truth, budget).distance;
    return std::max(LineSimplify::distance(truth, line.points),
                    LineSimplify::distance(line.points, truth)) -
           best;
}

}  // namespace

TEST(PictureTrace, TheFrontIsTracedAsCloseAsTheBudgetAllowsWhateverLiesOverIt) {
    const WorldFile::Place placed{0.5, 0, 0, 0.5, 100.25, 40.25};  // 800 x 400 from (100, 40)
    const QTransform byWorldFile = PictureTrace::toGrid(placed, QSize(800, 400), QSize(800, 400));
    // The same picture read at half its size, as the map reads a large one.
    const QTransform readHalved = PictureTrace::toGrid(PicturePlace::fitted(QSize(1280, 640)),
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
        {"noise and JPEG", regions({1280, 640}, kStretched, kNoise | kJpeg), kStretched, false, 0,
         640, 2},
        {"a river and a label", regions({1280, 640}, kStretched, kRiver | kLabel | kJpeg),
         kStretched, false, 0, 640, 4},
        {"placed by a world file", regions({800, 400}, byWorldFile, kNoise), byWorldFile, false,
         100, 500, 1.5},
        {"read at half size", regions({640, 320}, readHalved, kJpeg), readHalved, false, 0, 640,
         2.5},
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
        // From the end nearer the first click.
        EXPECT_LT(std::hypot(front->front().x() - truth.front().x(),
                             front->front().y() - truth.front().y()),
                  5);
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
