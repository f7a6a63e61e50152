#pragma once

#include <functional>
#include <memory>

#include <QPoint>
#include <QPointF>
#include <QRectF>

#include "map/MapTool.h"

class DragGhost;
class MapView;
class PointCommands;
class QRubberBand;

// The mouse and keys on the current line's points, turned into the commands: drag a point (or
// the points chosen, or with Shift on a segment the whole line) with the line following it,
// Escape to put it back; click to choose a point, Shift and a click to choose one more or one
// less, a drag over the empty map for all the points in a band; double-click a segment to
// insert a point, Ctrl and a click to append one; click another line (or its label) to make it
// current; the right button for a menu. Keys act on the points chosen: Delete, the arrows
// (steps of the snap; Shift: ten), Space for their visible flag, Tab and Shift+Tab to the next
// and previous point, Ctrl+A for all of the line's points.
class PointTool : public MapTool {
  public:
    PointTool(PointCommands& commands, MapView& view);
    ~PointTool() override;

    // A drag is under way: its items must stay until it ends, when `ended` runs.
    bool dragging() const { return m_ghost != nullptr; }
    void whenADragEnds(std::function<void()> ended) { m_dragEnded = std::move(ended); }

    QString name() const override { return QStringLiteral("Points"); }
    QString statusText() const override;
    bool cancel() override;

    bool press(QMouseEvent* event, QPointF at) override;
    bool move(QMouseEvent* event, QPointF at) override;
    bool release(QMouseEvent* event, QPointF at) override;
    bool doubleClick(QMouseEvent* event, QPointF at) override;
    bool keyPress(QKeyEvent* event) override;
    bool keyRelease(QKeyEvent* event) override;

  private:
    bool startDrag(int row, QPointF at, bool wholeLine);
    void endDrag();
    void selectInBand(bool adding);
    void showMenu(QMouseEvent* event, QPointF at);

    PointCommands& m_commands;
    MapView& m_view;
    std::unique_ptr<DragGhost> m_ghost;
    int m_grabbed = -1;       // the row under the mouse when the drag began
    QPointF m_grabbedAt;      // where that point was
    std::vector<int> m_rows;  // the points dragged: those chosen, or the grabbed one alone
    bool m_wholeLine = false;
    QRubberBand* m_band = nullptr;
    QPoint m_bandFrom;
    bool m_banding = false;
    QRectF m_lastBand;  // grid units: what the map's next menu may take from a reference
    std::function<void()> m_dragEnded;
};
