#pragma once

class QKeyEvent;
class QMouseEvent;
class QPointF;

// A gesture tool of the map: offered the view's mouse and keys before the view itself (which
// zooms and pans); each handler says whether it took the event. Places are in the scene's
// grid units.
class MapTool {
  public:
    virtual ~MapTool() = default;
    virtual bool press(QMouseEvent* event, QPointF at) = 0;
    virtual bool move(QMouseEvent* event, QPointF at) = 0;
    virtual bool release(QMouseEvent* event, QPointF at) = 0;
    virtual bool doubleClick(QMouseEvent* event, QPointF at) = 0;
    virtual bool keyPress(QKeyEvent* event) = 0;
    // A key let go; Space comes here only when it served no pan.
    virtual bool keyRelease(QKeyEvent* event) = 0;
};
