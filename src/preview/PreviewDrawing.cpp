#include "preview/PreviewDrawing.h"

#include "frontline/PreviewPlan.h"
#include "preview/Form2.h"
#include "ui/Twips.h"
#include "ui/Windows.h"

namespace {

QPoint toPixels(int x, int y) {
    return QPoint(Twips::toPixels(x), Twips::toPixels(y));
}

}  // namespace

void DrawSegment(int x1, int y1, int x2, int y2, QColor colour) {
    Windows::Form2().drawLine(toPixels(x1, y1), toPixels(x2, y2), colour);
}

void FillBox(int x1, int y1, int x2, int y2, QColor colour) {
    Windows::Form2().fillBox(toPixels(x1, y1), toPixels(x2, y2), colour);
}

void DrawPreview(const PointGrid& grid, bool showAllLines) {
    FillBox(10, 10, 6410, 3210, QColor(192, 192, 192));
    for (const PreviewPlan::Segment& s : PreviewPlan::segments(grid, showAllLines)) {
        DrawSegment(s.x1, s.y1, s.x2, s.y2, QColor(128, 128, 0));
    }
}
