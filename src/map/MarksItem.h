#pragma once

#include <vector>

#include <QGraphicsItem>

#include <QPointF>
#include "map/MapItems.h"

// The places of the checks' findings, drawn by one item as rings of the same size in pixels at
// any zoom: one cached picture, however many there are, so that a drag over them stays quick.
class MarksItem : public QGraphicsItem {
  public:
    enum { Type = MapItems::kMarks };
    int type() const override { return Type; }

    explicit MarksItem(std::vector<QPointF> places);

    QRectF boundingRect() const override { return m_bounds; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    const std::vector<QPointF>& places() const { return m_places; }

  private:
    std::vector<QPointF> m_places;
    QRectF m_bounds;
};
