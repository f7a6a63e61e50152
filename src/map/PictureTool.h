#pragma once

#include <QPoint>
#include <QPointF>

#include "map/MapTool.h"

class PictureLayer;

// The picture tool: a drag moves the picture and Shift and a drag scale it around the place
// where the drag began (200 pixels to the right double it, whatever the zoom), one step of the
// history each. The view lends it an Alt and a drag in any tool, where the window manager lets
// Alt and a drag through.
class PictureTool : public MapTool {
  public:
    explicit PictureTool(PictureLayer& layer) : m_layer(layer) {}

    QString name() const override { return QStringLiteral("Picture"); }
    QString statusText() const override;
    QCursor cursor() const override { return Qt::SizeAllCursor; }
    bool cancel() override;

    bool press(QMouseEvent* event, QPointF at) override;
    bool move(QMouseEvent* event, QPointF at) override;
    bool release(QMouseEvent* event, QPointF at) override;
    bool doubleClick(QMouseEvent*, QPointF) override { return false; }
    bool keyPress(QKeyEvent* event) override;
    bool keyRelease(QKeyEvent*) override { return false; }

  private:
    PictureLayer& m_layer;
    bool m_moving = false;
    bool m_scaling = false;
    QPointF m_from;   // in grid units
    QPoint m_pixels;  // where the last move was, in the view's pixels
};
