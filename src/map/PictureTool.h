#pragma once

#include <QPoint>
#include <QPointF>

#include "map/MapTool.h"

class PictureLayer;

// Alt and a drag move the picture; Alt, Shift and a drag scale it around the place where the
// drag began (200 pixels to the right double it, whatever the zoom).
class PictureTool : public MapTool {
  public:
    explicit PictureTool(PictureLayer& layer) : m_layer(layer) {}

    bool press(QMouseEvent* event, QPointF at) override;
    bool move(QMouseEvent* event, QPointF at) override;
    bool release(QMouseEvent* event, QPointF at) override;
    bool doubleClick(QMouseEvent*, QPointF) override { return false; }
    bool keyPress(QKeyEvent*) override { return false; }
    bool keyRelease(QKeyEvent*) override { return false; }

  private:
    PictureLayer& m_layer;
    bool m_moving = false;
    bool m_scaling = false;
    QPointF m_from;   // in grid units
    QPoint m_pixels;  // where the last move was, in the view's pixels
};
