#pragma once

#include <QtGlobal>

#include "frontline/NumberText.h"

// Conversions between grid units and file units: 4 file units to a grid unit, grid (0, 0) at
// file (-640, -7040). File to grid always fits 16 bits; grid to file gives nothing when a step
// of the conversion would leave 16 bits (grid x outside -8032..8191, grid y outside -6432..8511).
namespace UnitConversion {

constexpr int kMinGridXToFile = -8032;
constexpr int kMaxGridXToFile = 8191;
constexpr int kMinGridYToFile = -6432;
constexpr int kMaxGridYToFile = 8511;

qint16 FileToGridX(qint16 fileX);
qint16 FileToGridY(qint16 fileY);
// An overflow when a step leaves 16 bits.
NumberText::Int16Result GridToFileX(qint16 gridX);
NumberText::Int16Result GridToFileY(qint16 gridY);

}  // namespace UnitConversion
