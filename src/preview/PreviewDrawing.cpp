#include "preview/PreviewDrawing.h"

#include "frontline/PreviewPlan.h"
#include "preview/Form2.h"
#include "ui/Twips.h"

namespace {

QPoint toPixels(int x, int y) {
    return QPoint(Twips::toPixels(x), Twips::toPixels(y));
}

}  // namespace

void DrawSegment(Form2& preview, int x1, int y1, int x2, int y2, QColor colour) {
    preview.setShown({});  // drawn over: no longer the line last drawn whole
    preview.drawLine(toPixels(x1, y1), toPixels(x2, y2), colour);
}

void FillBox(Form2& preview, int x1, int y1, int x2, int y2, QColor colour) {
    preview.setShown({});
    preview.fillBox(toPixels(x1, y1), toPixels(x2, y2), colour);
}

void DrawPreview(Form2& preview, const PointGrid& grid, bool showAllLines, int line) {
    const std::vector<PreviewPlan::Segment> segments = PreviewPlan::segments(grid, showAllLines);
    // What the picture shows, said in words for a screen reader.
    int points = 0;
    for (int i = 0; i < PointGrid::kRows; ++i) {
        points += !grid.row(i).x.isEmpty();
    }
    preview.setAccessibleDescription(
        QStringLiteral("Line %1 over the map area: %2 %3, %4 %5 drawn%6")
            .arg(line)
            .arg(points)
            .arg(points == 1 ? QStringLiteral("point") : QStringLiteral("points"))
            .arg(segments.size())
            .arg(segments.size() == 1 ? QStringLiteral("segment") : QStringLiteral("segments"))
            .arg(showAllLines ? QStringLiteral(", visible or not") : QString()));
    // The same segments over the same map area draw the same picture: a Refresh, or a change
    // that moves no segment, leaves the preview as it is.
    QString shown = QStringLiteral("segments");
    for (const PreviewPlan::Segment& s : segments) {
        shown += QStringLiteral(" %1 %2 %3 %4").arg(s.x1).arg(s.y1).arg(s.x2).arg(s.y2);
    }
    if (preview.shown() == shown) {
        return;
    }
    FillBox(preview, 10, 10, 6410, 3210, QColor(192, 192, 192));
    for (const PreviewPlan::Segment& s : segments) {
        DrawSegment(preview, s.x1, s.y1, s.x2, s.y2, QColor(128, 128, 0));
    }
    preview.setShown(shown);
}
