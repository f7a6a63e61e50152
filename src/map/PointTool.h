#pragma once

#include <functional>

#include <QPointF>

#include "frontline/PointEdit.h"
#include "frontline/Result.h"
#include "map/MapTool.h"

class MapView;
class PointHandle;
class Session;

// The gestures on the current line's points, turned into the session's edits: drag a point
// (snapped as set), click one to choose it, double-click a segment to insert one, Ctrl+click
// to append one, click another line (or its label) to make it current; and on the chosen
// point Delete, the arrows (Shift: ten units), Space for its visible flag, Tab and Shift+Tab
// to the next and previous point. A refusal says why in a message.
class PointTool : public MapTool {
  public:
    PointTool(Session& session, MapView& view);

    // Where a dragged point lands: on a multiple of `step`, or on another line's point nearby.
    void setSnap(int step, bool toPoints);
    // A point is being dragged: its item must stay until the drag ends, when `ended` runs.
    bool dragging() const { return m_dragged != nullptr; }
    void whenADragEnds(std::function<void()> ended) { m_dragEnded = std::move(ended); }

    bool press(QMouseEvent* event, QPointF at) override;
    bool move(QMouseEvent* event, QPointF at) override;
    bool release(QMouseEvent* event, QPointF at) override;
    bool doubleClick(QMouseEvent* event, QPointF at) override;
    bool keyPress(QKeyEvent* event) override;
    bool keyRelease(QKeyEvent* event) override;

  private:
    QPointF landing(QPointF at) const;
    // An edit stored, or its refusal shown.
    void run(const Result<PointEdit::Edit>& edit);
    void step(int by);

    Session& m_session;
    MapView& m_view;
    int m_snapStep = 1;
    bool m_snapToPoints = false;
    PointHandle* m_dragged = nullptr;
    QPointF m_dragStart;
    std::function<void()> m_dragEnded;
};
