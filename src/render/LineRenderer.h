#pragma once

#include <QImage>
#include <QString>

#include "render/LineDrawing.h"

// Pictures of front lines over the 640 x 320 map area, `scale` pixels a grid unit with a margin
// of 20 pixels around it (LineDrawing says how each thing is drawn). Each line has its own
// colour (the map window's) and is labelled with its number at its first point, its points
// marked; a segment with a visible end is solid, the others dashed.
namespace LineRenderer {

using Options = LineDrawing::Options;

QImage png(const LineDump::ReadLines& lines, const Options& options);
QString svg(const LineDump::ReadLines& lines, const Options& options);

// Two versions over each other: the old lines in red under the new ones in blue, labelled
// alike; each point that moved ringed at its new place and joined from its old one by a thin
// black line; and a legend of the three in the top margin.
QImage comparePng(const LineDump::ReadLines& old, const LineDump::ReadLines& now,
                  const Options& options);
QString compareSvg(const LineDump::ReadLines& old, const LineDump::ReadLines& now,
                   const Options& options);

// A merge's three versions over each other: the base grey under ours and theirs, and what each
// side changed from the base marked as above.
QImage compareMergePng(const LineDump::ReadLines& base, const LineDump::ReadLines& ours,
                       const LineDump::ReadLines& theirs, const Options& options);
QString compareMergeSvg(const LineDump::ReadLines& base, const LineDump::ReadLines& ours,
                        const LineDump::ReadLines& theirs, const Options& options);

}  // namespace LineRenderer
