#pragma once

#include <set>
#include <vector>

#include <QLineF>
#include <QPointF>

class MapView;
class PointHandle;
class SegmentItem;

// What a drag shows while the mouse is down: the dragged points' handles where they would land
// and the segments to their neighbours drawn to them, so that the line follows; all of it put
// back as it was when the drag is cancelled. Nothing of the work changes until the drag ends.
// Once it moves, the rest of the map is held still in the view's background until it ends.
class DragGhost {
  public:
    DragGhost(MapView& view, const std::set<int>& rows);
    ~DragGhost();
    DragGhost(const DragGhost&) = delete;
    DragGhost& operator=(const DragGhost&) = delete;

    // The points `by` grid units from where they were.
    void moveBy(QPointF by);
    void putBack();

  private:
    struct Handle {
        PointHandle* item;
        QPointF at;
    };
    struct Segment {
        SegmentItem* item;
        QLineF line;
        bool fromMoves, toMoves;
    };
    MapView& m_view;
    bool m_holding = false;
    std::vector<Handle> m_handles;
    std::vector<Segment> m_segments;
};
