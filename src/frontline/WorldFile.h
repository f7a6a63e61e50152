#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "frontline/Result.h"

// Where a picture lies on the map, kept beside the picture as GIS programs keep it: a world
// file of six lines A, D, B, E, C, F that map the picture's pixel column and row to grid units
// (X = A column + B row + C, Y = D column + E row + F), C and F being the centre of the
// top-left pixel.
namespace WorldFile {

struct Place {
    double a = 1, d = 0, b = 0, e = 1, c = 0.5, f = 0.5;
    bool operator==(const Place&) const = default;
};

// The same mapping from the pixels' corners: the corner of pixel (0, 0) goes to (dx, dy), a
// step of one column adds (m11, m12), one row (m21, m22); what a painter's transform takes.
struct Corners {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
    bool operator==(const Corners&) const = default;
};
Corners cornersOf(const Place& place);
Place placeOf(const Corners& corners);

// The world file's name as GDAL names it: earth.jgw beside earth.jpg, .pgw beside .png, .tfw
// beside .tif, else .wld (in the letter case of the picture's own extension).
QString nameFor(const QString& picture);

// Six numbers, one a line; blank lines after them are allowed.
Result<Place> parse(const QByteArray& text);
QByteArray format(const Place& place);

// The picture's world file, read from beside it (its own name first, then the .wld one):
// nothing when there is none, a message when one is there but cannot be read as one.
Result<std::optional<Place>> readBeside(const QString& picture);

// What is at a world file's name now, before it is written: nothing; a world file; a file that
// is not one (`what`: what it holds, for the question that names it); or what may not be written
// over at all (`what`: why: a folder, a device, a file with other names, which a write whole,
// by a new file in its place, would part from them).
struct AtName {
    enum class Kind { Nothing, WorldFile, OtherFile, Refused };
    Kind kind = Kind::Nothing;
    QString what;
};
AtName atName(const QString& worldFile);

// Written beside the picture, whole or not at all; the message when it cannot be.
Result<void> writeBeside(const QString& picture, const Place& place);

}  // namespace WorldFile
