#pragma once

#include <vector>

#include <QColor>
#include <QGraphicsItem>
#include <QImage>
#include <QPainterPath>
#include <QTransform>

#include "map/MapItems.h"

// The lines other than the current one, drawn by one item: solid and dashed paths in their
// colours. One item, so that a point dragged over them repaints fast (an item a line would
// need a cached picture each). Drawn into a picture of its own for the place and zoom it is
// shown at: the background under it (the picture arriving, fading or moving) is drawn again
// without the lines costing again.
class LinesItem : public QGraphicsItem {
  public:
    enum { Type = MapItems::kOtherLines };
    int type() const override { return Type; }

    struct Line {
        QColor colour;
        QPainterPath solid;
        QPainterPath dashed;
        double width = 2;  // pixels
        bool operator==(const Line&) const = default;
    };

    explicit LinesItem(std::vector<Line> lines);

    QRectF boundingRect() const override { return m_bounds; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    const std::vector<Line>& lines() const { return m_lines; }
    // How many segments are drawn solid and dashed.
    int solidSegments() const { return m_solid; }
    int dashedSegments() const { return m_dashed; }

  private:
    void draw(QPainter& painter, double ratio) const;

    std::vector<Line> m_lines;
    QImage m_layer;  // in device pixels, at m_layerRect of the device
    QTransform m_layerTransform;
    QRect m_layerRect;
    double m_layerRatio = 0;
    QRectF m_bounds;
    int m_solid = 0;
    int m_dashed = 0;
};
