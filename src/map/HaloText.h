#pragma once

#include <QBrush>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QPainterPath>

// A label of the map drawn over a light halo, so that it reads over a dark sea as over land.
class HaloText : public QGraphicsSimpleTextItem {
  public:
    explicit HaloText(const QString& text);
    // Where the text lies against the item's place, in pixels: clear of the point it labels.
    void setOffset(QPointF pixels);
    // Where the text itself lies against the item's place, without its halo.
    QRectF textRect() const;
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  private:
    void drawOutlines(QPainter& painter) const;

    QPainterPath m_glyphs;
    QPainterPath m_halo;
    QPointF m_offset;
    QImage m_drawn;  // as last drawn, at this scale and in this brush
    double m_drawnScale = 0;
    QBrush m_drawnBrush;
};
