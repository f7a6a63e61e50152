#pragma once

#include <QCursor>
#include <QString>

class QKeyEvent;
class QMouseEvent;
class QPointF;
class QWheelEvent;

// A tool of the map: the map has one active at a time (the points, the picture; chosen by key
// and menu), which gets the view's mouse and keys before the view itself (which zooms and
// pans); each handler says whether it took the event. Places are in the scene's grid units.
// Escape cancels the gesture under way, and so does leaving the tool.
class MapTool {
  public:
    virtual ~MapTool() = default;

    // What the tool is called and what it does, for the status bar; the cursor over the map.
    virtual QString name() const = 0;
    virtual QString statusText() const = 0;
    virtual QCursor cursor() const { return Qt::ArrowCursor; }

    virtual void activate() {}
    // Leaving the tool: the gesture under way goes as Escape takes it.
    virtual void deactivate() { cancel(); }
    // Escape: the gesture under way undone, nothing recorded; false when there was none.
    virtual bool cancel() { return false; }

    virtual bool press(QMouseEvent* event, QPointF at) = 0;
    virtual bool move(QMouseEvent* event, QPointF at) = 0;
    virtual bool release(QMouseEvent* event, QPointF at) = 0;
    virtual bool doubleClick(QMouseEvent* event, QPointF at) = 0;
    virtual bool keyPress(QKeyEvent* event) = 0;
    // A key let go; Space comes here only when it served no pan.
    virtual bool keyRelease(QKeyEvent* event) = 0;
    // The wheel, before it zooms.
    virtual bool wheel(QWheelEvent* /*event*/) { return false; }
};
