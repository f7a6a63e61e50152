#pragma once

#include <QSize>

#include "frontline/WorldFile.h"

// Where a picture of `source` pixels lies over the map area (X 0 to 640, Y 0 to 320 grid
// units), as a world file's six numbers, and the same as the map's status bar shows it: the
// top-left corner and a scale against the map area (1: as wide as the area).
namespace PicturePlace {

struct Alignment {
    double x = 0;
    double y = 0;
    double scale = 1;
    bool operator==(const Alignment&) const = default;
};

// Stretched over the map area, as a picture without a place lies.
WorldFile::Place fitted(QSize source);

// A world file holds ten decimals, so the alignment is taken to nine: a scale of 15 stays 15
// and not 15.000000000000002.
Alignment alignmentOf(const WorldFile::Place& place, QSize source);

// The same picture, turned and sheared as it was, at another corner and scale.
WorldFile::Place aligned(const WorldFile::Place& place, QSize source, const Alignment& to);

// The changes the map makes, each touching only the numbers it must, so that every other number
// stays the very double it was read as: the top-left corner's X or Y set (C or F alone), the
// picture moved (C and F), or scaled around a place that stays put (all six).
enum class Part { X, Y, Scale };
WorldFile::Place withPart(const WorldFile::Place& place, QSize source, Part part, double value);
WorldFile::Place movedBy(const WorldFile::Place& place, double dx, double dy);
WorldFile::Place scaledBy(const WorldFile::Place& place, double by, double aroundX, double aroundY);

// The scale against the map area, unrounded.
double scaleOf(const WorldFile::Place& place, QSize source);

// Whether every number can be written and read back (none infinite or not a number).
bool isFinite(const WorldFile::Place& place);

}  // namespace PicturePlace
