#pragma once

#include <optional>

#include <QObject>
#include <QPointF>

#include "map/MapTool.h"
#include "map/TracedGhost.h"

class MapView;
class PictureLayer;
class PointCommands;
class QGraphicsItem;

// The trace tool: two clicks on the map's picture, inside one painted region and inside the
// other, or on a drawn line and further along it, trace the front between them (on a pool
// thread, the window going on meanwhile); it is shown as the line it would become, the wheel
// or + and − setting its number of points, Enter taking it into the current line as one step,
// Escape dropping it.
class TraceTool : public MapTool {
  public:
    TraceTool(PointCommands& commands, MapView& view, PictureLayer& picture);
    ~TraceTool() override;

    QString name() const override { return QStringLiteral("Trace"); }
    QString statusText() const override;
    QCursor cursor() const override { return Qt::CrossCursor; }
    bool cancel() override;

    bool press(QMouseEvent* event, QPointF at) override;
    bool move(QMouseEvent*, QPointF) override { return false; }
    bool release(QMouseEvent* event, QPointF at) override;
    bool doubleClick(QMouseEvent*, QPointF) override { return true; }
    bool keyPress(QKeyEvent* event) override;
    bool keyRelease(QKeyEvent*) override { return false; }
    bool wheel(QWheelEvent* event) override;

    // A trace under way, its ghost not yet shown.
    bool tracing() const { return m_request != m_arrived; }

  private:
    void start(QPointF first, QPointF second);
    void clearFirst();

    MapView& m_view;
    PictureLayer& m_picture;
    TracedGhost m_ghost;
    std::optional<QPointF> m_first;
    QGraphicsItem* m_firstMark = nullptr;
    QObject m_results;  // where the pool's traces come back to, on the window's thread
    int m_request = 0;
    int m_arrived = 0;
};
