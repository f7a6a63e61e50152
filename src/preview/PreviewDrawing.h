#pragma once

#include <QColor>

#include "frontline/PointGrid.h"

class Form2;

// Drawing on the preview window, in twips of its client area with the origin at the top left.
// The window is given as it is, hidden or shown.

// The straight line from (x1, y1) to (x2, y2), solid, one pixel wide.
void DrawSegment(Form2& preview, int x1, int y1, int x2, int y2, QColor colour);

// The rectangle with opposite corners (x1, y1) and (x2, y2), edges and interior.
void FillBox(Form2& preview, int x1, int y1, int x2, int y2, QColor colour);

// Redraws the current line (`line`) from the grid: the light-grey map area, then the segments
// that the Visible boxes and "Show all lines" select, in dark yellow.
void DrawPreview(Form2& preview, const PointGrid& grid, bool showAllLines, int line);
