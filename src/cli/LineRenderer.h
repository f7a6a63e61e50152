#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include "cli/LineDump.h"

// Pictures of front lines over the 640 x 320 map area, one pixel a grid unit with a margin of
// 20 around it. Each line has its own colour and is labelled with its number at its first
// point, its points marked; a segment with a visible end is solid, the others dashed.
namespace LineRenderer {

constexpr int kMargin = 20;
constexpr int kWidth = 640 + 2 * kMargin;
constexpr int kHeight = 320 + 2 * kMargin;
const QColor kMapColour(192, 192, 192);
const QColor kBackground(255, 255, 255);

QColor lineColour(int lineNumber);  // 1..20

// onlyLine 0 draws all 20 lines. A background picture, if given, is drawn over the map area,
// scaled to its 640 x 320, in place of the plain grey.
QImage png(const LineDump::ReadLines& lines, int onlyLine, const QImage& background = {});
QString svg(const LineDump::ReadLines& lines, int onlyLine, const QImage& background = {});

// Two versions over each other: the old lines in kOldColour under the new ones in kNewColour,
// labelled alike, and each point that moved joined from its old place to its new one by a thin
// line in kMovedColour.
const QColor kOldColour(208, 64, 48);
const QColor kNewColour(0, 80, 208);
const QColor kMovedColour(0, 0, 0);
QImage comparePng(const LineDump::ReadLines& old, const LineDump::ReadLines& now, int onlyLine,
                  const QImage& background = {});
QString compareSvg(const LineDump::ReadLines& old, const LineDump::ReadLines& now, int onlyLine,
                   const QImage& background = {});

}  // namespace LineRenderer
