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
// An overflow when a step leaves 16 bits. Inline: a save converts 1200 coordinates.
inline bool fits16(int value) {
    return value >= -32768 && value <= 32767;
}

inline NumberText::Int16Result GridToFileX(qint16 gridX) {
    const int product = gridX * 4;
    const int result = product - 640;
    if (!fits16(product) || !fits16(result)) {
        return failed(NumberText::Failure::Overflow);
    }
    return static_cast<qint16>(result);
}

inline NumberText::Int16Result GridToFileY(qint16 gridY) {
    // Three steps, each of which must fit 16 bits; they give the upper limit 8511.
    const int difference = gridY - 320;
    const int product = difference * 4;
    const int result = product - 5760;
    if (!fits16(difference) || !fits16(product) || !fits16(result)) {
        return failed(NumberText::Failure::Overflow);
    }
    return static_cast<qint16>(result);
}

}  // namespace UnitConversion
