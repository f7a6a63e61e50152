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
    const double by = to.scale / alignmentOf(place, source).scale;
    return WorldFile::placeOf({c.m11 * by, c.m12 * by, c.m21 * by, c.m22 * by, to.x, to.y});
}

}  // namespace PicturePlace
