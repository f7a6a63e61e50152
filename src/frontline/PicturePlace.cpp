/*
 * Translates between a world file's six numbers and the corner and scale that the map works with.
 * Changes of scale go through WorldFile::cornersOf, multiply the four matrix terms by one factor,
 * which keeps turn and shear, and come back through WorldFile::placeOf. Changes of position alone
 * touch C and F directly and skip that round trip.
 */
#include "frontline/PicturePlace.h"

#include <cmath>

namespace PicturePlace {

namespace {

constexpr double kMapWidth = 640;
constexpr double kMapHeight = 320;

double kept(double v) {
    return std::round(v * 1e9) / 1e9;
}

}  // namespace

WorldFile::Place fitted(QSize source) {
    // Grid units per pixel: 1280 by 640 pixels give 0.5 both ways. Width and height must not be
    // zero.
    const double across = kMapWidth / source.width();
    const double down = kMapHeight / source.height();
    return WorldFile::placeOf({across, 0, 0, down, 0, 0});
}

Alignment alignmentOf(const WorldFile::Place& place, QSize source) {
    const WorldFile::Corners c = WorldFile::cornersOf(place);
    return {kept(c.dx), kept(c.dy), kept(std::hypot(c.m11, c.m12) * source.width() / kMapWidth)};
}

WorldFile::Place aligned(const WorldFile::Place& place, QSize source, const Alignment& to) {
    const WorldFile::Corners c = WorldFile::cornersOf(place);
    // The divisor is the rounded scale, so asking for the very scale that alignmentOf reports
    // gives a factor of exactly 1.
    const double by = to.scale / alignmentOf(place, source).scale;
    return WorldFile::placeOf({c.m11 * by, c.m12 * by, c.m21 * by, c.m22 * by, to.x, to.y});
}

WorldFile::Place withPart(const WorldFile::Place& place, QSize source, Part part, double value) {
    WorldFile::Place p = place;
    switch (part) {
        case Part::X:
            // C and F name the centre of the top-left pixel, half a pixel each way from the
            // corner. With A = 2 and B = 0, a corner at 10 needs C = 11.
            p.c = value + p.a / 2 + p.b / 2;
            break;
        case Part::Y:
            p.f = value + p.d / 2 + p.e / 2;
            break;
        case Part::Scale: {
            const WorldFile::Corners c = WorldFile::cornersOf(place);
            // Scaling around the picture's own corner leaves that corner where it is.
            p = scaledBy(place, value / scaleOf(place, source), c.dx, c.dy);
            break;
        }
    }
    return p;
}

WorldFile::Place movedBy(const WorldFile::Place& place, double dx, double dy) {
    WorldFile::Place p = place;
    p.c += dx;
    p.f += dy;
    return p;
}

WorldFile::Place scaledBy(const WorldFile::Place& place, double by, double aroundX,
                          double aroundY) {
    const WorldFile::Corners c = WorldFile::cornersOf(place);
    // The corner's distance from the fixed place shrinks or grows with the picture: a corner at
    // 100 scaled by 0.5 around 300 goes to 300 - 200 * 0.5 = 200.
    return WorldFile::placeOf({c.m11 * by, c.m12 * by, c.m21 * by, c.m22 * by,
                               aroundX + (c.dx - aroundX) * by, aroundY + (c.dy - aroundY) * by});
}

double scaleOf(const WorldFile::Place& place, QSize source) {
    const WorldFile::Corners c = WorldFile::cornersOf(place);
    return std::hypot(c.m11, c.m12) * source.width() / kMapWidth;
}

bool isFinite(const WorldFile::Place& p) {
    for (const double v : {p.a, p.d, p.b, p.e, p.c, p.f}) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return true;
}

}  // namespace PicturePlace
