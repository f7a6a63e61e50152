#pragma once

#include <QPoint>
#include <QPointF>

#include "map/MapTool.h"

class PictureLayer;

// In the picture mode, a drag moves the picture and Shift and a drag scale it around the place
// where the drag began (200 pixels to the right double it, whatever the zoom); Alt does the
// same in any mode, where the window manager lets Alt and a drag through.
class PictureTool : public MapTool {
  public:
    explicit PictureTool(PictureLayer& layer) : m_layer(layer) {}

    void setPictureMode(bool on) { m_pictureMode = on; }
    bool pictureMode() const { return m_pictureMode; }

    bool press(QMouseEvent* event, QPointF at) override;
    bool move(QMouseEvent* event, QPointF at) override;
    bool release(QMouseEvent* event, QPointF at) override;
    bool doubleClick(QMouseEvent*, QPointF) override { return false; }
    bool keyPress(QKeyEvent*) override { return false; }
    bool keyRelease(QKeyEvent*) override { return false; }

  private:
    PictureLayer& m_layer;
    bool m_pictureMode = false;
    bool m_moving = false;
    bool m_scaling = false;
    QPointF m_from;   // in grid units
    QPoint m_pixels;  // where the last move was, in the view's pixels
};
