#pragma once

#include <vector>

#include <QPointF>

#include "map/MapTool.h"
#include "map/TracedGhost.h"

class MapView;
class PointCommands;
class QGraphicsPathItem;

// The freehand tool: a drag draws a stroke, which on release is shown as the line of at most
// the chosen number of points that lies closest to it; Enter, or the next drag, takes it into
// the current line as one step, the wheel or + and − set its number of points, Escape drops it.
class FreehandTool : public MapTool {
  public:
    FreehandTool(PointCommands& commands, MapView& view);
    ~FreehandTool() override;

    QString name() const override { return QStringLiteral("Freehand"); }
    QString statusText() const override;
    QCursor cursor() const override { return Qt::CrossCursor; }
    bool cancel() override;

    bool press(QMouseEvent* event, QPointF at) override;
    bool move(QMouseEvent* event, QPointF at) override;
    bool release(QMouseEvent* event, QPointF at) override;
    bool doubleClick(QMouseEvent*, QPointF) override { return true; }
    bool keyPress(QKeyEvent* event) override;
    bool keyRelease(QKeyEvent*) override { return false; }
    bool wheel(QWheelEvent* event) override;

  private:
    void endStroke();

    MapView& m_view;
    TracedGhost m_ghost;
    std::vector<QPointF> m_stroke;
    QGraphicsPathItem* m_drawn = nullptr;  // the stroke as it is drawn
};
