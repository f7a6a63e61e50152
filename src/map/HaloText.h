#pragma once

#include <QGraphicsSimpleTextItem>
#include <QPainterPath>

// A label of the map drawn over a light halo, so that it reads over a dark sea as over land.
class HaloText : public QGraphicsSimpleTextItem {
  public:
    explicit HaloText(const QString& text);
    // Where the text lies against the item's place, in pixels: clear of the point it labels.
    void setOffset(QPointF pixels);
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  private:
    QPainterPath m_glyphs;
    QPainterPath m_halo;
    QPointF m_offset;
};
